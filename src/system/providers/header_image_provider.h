#pragma once

#include "system/providers/state_container.h"
#include "system/services/header_image_loader.h"

// The one header image loader of the application, with its own HTTP client; the images it
// loaded stay for the life of the container (the session).
using HeaderImageLoaderHolder = SettableHolder<HeaderImageLoaderPtr>;
extern const ProviderDef<HeaderImageLoaderHolder> headerImageLoaderProvider;

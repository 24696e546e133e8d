/*
 * Builds the image loader with an HTTP client whose connection time-out equals the loader's own
 * default deadline.
 */
#include "system/providers/header_image_provider.h"

const ProviderDef<HeaderImageLoaderHolder> headerImageLoaderProvider{[](StateContainer&) {
    HttpClientOptions options;
    options.connectionTimeoutMs = HeaderImageLoader::Limits{}.deadlineMs;
    return std::make_unique<HeaderImageLoaderHolder>(
        HeaderImageLoader::create(makeHttpClient(std::move(options))));
}};

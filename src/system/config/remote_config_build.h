#pragma once

// The back end's build settings as compiled in from the CMake options (the source is generated
// into the build folder at configure time). Read them through RemoteConfigSettings::fromBuild.
namespace remote_config_build {

extern const char* const baseUrl;        // CORVELL_CONTENT_BASE_URL
extern const char* const aiRouteSwitch;  // CORVELL_AI_ROUTE_SWITCH
extern const char* const aiClientId;     // CORVELL_AI_CLIENT_ID
extern const char* const aiClientSecret; // CORVELL_AI_CLIENT_SECRET
extern const char* const contentCaPem;   // the PEM text of CORVELL_CONTENT_CA_FILE, or ""

} // namespace remote_config_build

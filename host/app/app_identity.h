// The application's fixed identity and main-window constants.
#pragma once

namespace orlix {

inline constexpr const char* kProductName = "Orlix Write";
inline constexpr const char* kProductVersion = "0.9.10";
inline constexpr int kVersionMajor = 0;
inline constexpr int kVersionMinor = 9;
inline constexpr int kVersionMicro = 10;
// Names the application, data and cache folders.
inline constexpr const char* kApplicationId = "app.orlix.write";
// Program name as automation clients ask for it ("browserName").
inline constexpr const char* kProgramName = "orlix-write";

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr const char* kMainWindowTitle = "Orlix Write";
inline constexpr int kMainWindowWidth = 1440;
inline constexpr int kMainWindowHeight = 900;
inline constexpr int kMainWindowMinWidth = 750;
inline constexpr int kMainWindowMinHeight = 560;

// The editor's files are served under orlix://app/.
inline constexpr const char* kAppScheme = "orlix";
inline constexpr const char* kAppHost = "app";
inline constexpr const char* kEntryAssetKey = "/editor/index-tessel.html";

}  // namespace orlix

#pragma once

// The settings file and its keys, written once for start-up, the window and the tests.
// The file is opened by this relative name, so it lives in the working directory.
namespace OptionKeys {
inline constexpr char FileName[] = "options.ini";
inline constexpr char Geometry[] = "geometry";
inline constexpr char Language[] = "Language";
inline constexpr char SamplePoints[] = "SamplePoints";
inline constexpr char SampleInterval[] = "SampleInterval";
inline constexpr char RecordAtTesttime[] = "RecordAtTesttime";

// Language values offered by the options dialog; only Chinese changes anything at start-up.
inline constexpr char LanguageChinese[] = "zh_CN";
inline constexpr char LanguageEnglish[] = "en_US";
} // namespace OptionKeys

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
// The chart's value axis is logarithmic in the resistance modes.
inline constexpr char ChartLogScale[] = "ChartLogScale";
// What the Report dialog was last told about the machine under test.
inline constexpr char ReportAsset[] = "ReportAsset";
inline constexpr char ReportOperator[] = "ReportOperator";
inline constexpr char ReportTemperature[] = "ReportTemperature";
inline constexpr char ReportClass[] = "ReportClass";
inline constexpr char ReportWinding[] = "ReportWinding";
inline constexpr char ReportRatedKv[] = "ReportRatedKv";

// A settings file larger than this is not read (the defaults apply) and never rewritten:
// the options take a few hundred bytes, and a huge file costs seconds and memory to parse.
inline constexpr long long MaxFileBytes = 1024LL * 1024;

// Language values offered by the options dialog; only Chinese changes anything at start-up.
inline constexpr char LanguageChinese[] = "zh_CN";
inline constexpr char LanguageEnglish[] = "en_US";
} // namespace OptionKeys

#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// The program's name, title and version in ProGlobal, and the organisation the settings
// are filed under; names `app` after the program. Call once, before anything reads them.
void setUpIdentity(QCoreApplication &app);

// The interface language stored in the settings file; empty when the file or key is absent.
QString getLanguage();

// Sets the default locale for `language` and, for "zh_CN" only (case-sensitive), loads and
// installs the program's catalogue into `own` and the framework's into `framework`.
// A catalogue that does not load leaves its translator uninstalled.
void applyLanguage(const QString &language, QTranslator *own, QTranslator *framework);

// Where an installed program keeps its catalogues: <prefix>/share/orvanta beside <prefix>/bin.
// Only consulted when a catalogue is missing from the working directory.
QString installedCatalogueDir();

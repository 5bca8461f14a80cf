#pragma once
// Qt's own texts (the buttons of every message box, the file dialog's
// captions, the text fields' menus) in the fitter's language. Qt carries them
// in English and ships their translations as files of its own; the
// dictionary names, for each language, the code of Qt's file to load
// (entry TestiCodiceQt of "[Testi]": "en" for English, "it" for Italian).
#include <QString>

// Dictionary entry (offset in "[Testi]") that holds Qt's language code.
inline constexpr int TestiCodiceQt = 58;

// The Debian package that holds Qt's own translations.
inline const QString PacchettoTraduzioniQt = QStringLiteral("qt6-translations-l10n");

// Qt's language code of the current language; empty when the dictionary
// names none (no dictionary, an unknown language).
QString CodiceQtLingua();
// The file of Qt's own texts for `codice` ("qtbase_it.qm" in Qt's
// translations folder); empty for English, which Qt carries built in.
QString FileTraduzioniQt(const QString& codice);

// Installs on the application the translation of Qt's own texts for the
// current language and removes the one of the language before, so that the
// next box or dialog speaks it. False when that language needs a file that
// cannot be loaded (the package is missing): Qt's texts then stay English.
bool ApplicaTraduzioniQt();
// The file looked for by the last ApplicaTraduzioniQt that failed; empty
// after one that succeeded.
QString TraduzioniQtMancanti();

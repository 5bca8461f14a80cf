#pragma once
// The language dictionary: every caption and message of the program.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

class ClsLingue {
public:
    ClsLingue();

    // Current language: read from the current-language file at the first
    // call after the file was named or the dictionary loaded, and kept (every
    // caption and every display tick asks for it; the file changes only
    // through SetIdLingua). -1 when the file is missing or holds no number
    // (or a number outside the 16-bit range).
    int16_t IdLingua() const;
    // Rewrites the current-language file with the value, when the file
    // exists; the kept language follows what the file then holds.
    void SetIdLingua(int16_t valore);
    // The language's name without its leading "#"; empty when out of range or
    // when the name line is not "#" followed by at least one character.
    QString NomeLingua(int16_t idLng) const;
    int16_t UboundLingue() const;
    // Last entry of language 0 (the upper bound of every marker search).
    int16_t UboundVoci() const;
    // Loads the dictionary file (when it exists) and checks the
    // current-language file: a number beyond the last language becomes 0, a
    // missing file is created holding -1.
    void LoadDizionario();
    // True when the last LoadDizionario read at least one language.
    bool DizionarioLetto() const { return letto; }
    void SetPathDizionario(const QString& path) { pathDizionario = path; }
    void SetPathAttualeLingua(const QString& path)
    {
        pathAttualeLingua = path;
        idLingua.reset();
    }
    // Entry idVoce of language idLng; empty outside the ranges.
    QString VoceDizionario(int idLng, int idVoce) const;

    // Section-marker look-up of the windows: the entry number of the marker
    // among the entries of language idLng (0 for most windows; a few search
    // the current language), compared exactly; UboundVoci + 1 when missing.
    int CercaMarcatore(const QString& marcatore, int idLng = 0) const;
    // Text j of a window's section (marker + j, marker searched in language 0)
    // in the current language.
    QString TestoSezione(const QString& marcatore, int j) const;
    // Entry n of the current language.
    QString Voce(int idVoce) const;

    // A name written in the reference language (the catalogue names of the
    // scale file) in the current language: the entry of the shared section
    // "[Testi]" whose language-0 text equals the name, read in the current
    // language; the name itself when the section holds no such entry.
    QString TraduciNome(const QString& nome) const;
    // A text shown in language `da` put into language `a`: each line that
    // starts with an entry of the dictionary (the longest one, as a whole
    // word) gets that entry's text in `a` instead; the rest of the line
    // (numbers, names, paths) and lines that start with no entry stay as
    // they are. Lets a message already on screen follow a language change.
    QString Ritraduci(const QString& testo, int da, int a) const;

private:
    struct Lingua {
        int16_t Id = 0;
        QString Nome;      // the name line as read, with its "#"
        QStringList Voci;  // never empty: a language without entries holds one empty entry
    };
    QString pathDizionario;
    QString pathAttualeLingua;
    std::vector<Lingua> dizionario;
    int16_t ultimaLingua = 0;
    bool letto = false;
    mutable std::optional<int16_t> idLingua; // the current language, once read
    int16_t LeggiIdLingua() const;
};

// Marker of the section of texts that several windows share.
inline const QString MarcatoreTesti = QStringLiteral("[Testi]");
// Entries of that section searched for catalogue names (offsets 1 to 79).
inline constexpr int UltimaVoceTesti = 79;

// A dictionary text, or the given one where the dictionary has none (no
// dictionary could be loaded): a failure must still be said.
inline QString TestoOppure(const QString& testo, const QString& altrimenti)
{
    return testo.isEmpty() || testo == QLatin1String("-") ? altrimenti : testo;
}

// The one dictionary object.
inline ClsLingue Lingue;

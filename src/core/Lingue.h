#pragma once
// The language dictionary: every caption and message of the program.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class ClsLingue {
public:
    // Current language, read from the current-language file on every call;
    // -1 when the file is missing or holds no number.
    int16_t IdLingua() const;
    // Rewrites the current-language file with the value, when the file exists.
    void SetIdLingua(int16_t valore);
    QString NomeLingua(int16_t idLng) const;
    int16_t UboundLingue() const;
    int16_t UboundVoci() const;
    void LoadDizionario();
    void SetPathDizionario(const QString& path) { pathDizionario = path; }
    void SetPathAttualeLingua(const QString& path) { pathAttualeLingua = path; }
    QString VoceDizionario(int idLng, int idVoce) const;

    // Section-marker look-up of the windows: the entry number of the marker
    // among the entries of language 0 (UboundVoci + 1 when missing).
    int CercaMarcatore(const QString& marcatore) const;
    // Text j of a window's section (marker + j) in the current language.
    QString TestoSezione(const QString& marcatore, int j) const;
    // Entry n of the current language.
    QString Voce(int idVoce) const;

private:
    QString pathDizionario;
    QString pathAttualeLingua;
    std::vector<QStringList> lingue; // name line ("#Name") first? see the .cpp
    std::vector<QString> nomi;
    int16_t ultimaLingua = -1;
};

// The one dictionary object.
inline ClsLingue Lingue;

#pragma once
// Message layouts of the shipped table for the codec and post-processing
// tests, and a reply builder, so the tests do not depend on the table reader.
#include "core/Codec.h"
#include "core/Messaggio.h"

#include <QStringList>

// "UW,6,1;UB,8,1;..." -> layout with values 0.
inline Messaggio MessaggioDaCampi(int32_t tipo, const char* nome, const char* campi)
{
    Messaggio m;
    m.Tipo = tipo;
    m.Nome = QString::fromLatin1(nome);
    for (const QString& voce : QString::fromLatin1(campi).split(';')) {
        const QStringList p = voce.split(',');
        m.TipoCampo.push_back(p[0]);
        m.PosCampo.push_back(p[1].toInt());
        m.ScalaCampo.push_back(p[2].toInt());
    }
    m.Valore.assign(m.TipoCampo.size(), 0);
    return m;
}

inline const char* CampiLive =
    "UW,6,1;UW,8,1;UW,10,1;UW,12,1;UW,14,1;UW,16,1;UW,18,1;UW,20,1;UW,22,1;UW,24,1;UW,26,1;UW,28,1;"
    "UW,30,1;UW,32,1;UW,34,1;UW,36,1;UW,38,1;UW,40,1;UW,42,1;UW,44,1;UW,46,1;UW,48,1;UW,50,1;UW,52,1;"
    "SW,54,1;SW,56,1;SW,58,1;SW,60,1;SW,62,1;SW,64,1;SW,66,1;SW,68,1;UW,70,1;UW,72,1;UW,74,1;UW,76,1;"
    "UW,78,1;UB,80,1;UB,81,1;UB,82,1;UW,83,1;UW,85,1;SW,87,1;SW,89,1;UB,91,1;SB,92,1;SB,93,1;SB,94,1;"
    "UW,95,1;UW,97,1;SB,99,1;SB,100,1";

inline const char* CampiConfigurazione =
    "UB,6,1;UB,7,1;SW,8,1;UW,10,1;UW,12,1;UW,14,1;UW,16,1;UB,18,1;UB,19,1;UB,20,1;UB,21,1;UB,22,1;"
    "UB,23,1;UB,24,1;UB,25,1;UB,26,1;UB,27,1;SW,28,1;SW,30,1;SW,32,1;SW,34,1;SW,36,1;SW,38,1;SW,40,1;"
    "SW,42,1;UB,44,1;UB,45,1;UB,46,1;UW,47,1;UW,49,1;UW,51,1;UW,53,1;UB,55,1;UB,56,1;UW,57,1;UW,59,1;"
    "UW,61,1;UW,63,25;UB,65,1;UW,66,1;UW,68,1;UW,70,1;UB,72,1;UB,73,1;UB,74,1;UB,75,1;UB,76,1;UB,77,1;"
    "UB,78,1;UB,79,1;UB,80,1";

inline const char* CampiProduzione = "UW,6,1;UW,8,1;UB,10,1;UB,11,1;UW,12,1;UW,14,1;UB,16,1;UB,17,1;UW,18,1;UW,20,1";

// Message 12: 88 one-byte fields from position 6, field 18 signed.
inline QByteArray CampiObd()
{
    QByteArray s;
    for (int k = 0; k < 88; ++k) {
        if (k)
            s += ';';
        s += (k == 18 ? "SB," : "UB,") + QByteArray::number(6 + k) + ",1";
    }
    return s;
}

// A reply frame of the ECU carrying `valori` encoded in the message's layout.
inline QByteArray RispostaCon(const Messaggio& layout, const std::vector<int32_t>& valori, uint8_t comando)
{
    Messaggio m = layout;
    m.Valore = valori;
    QByteArray payload;
    CodificaMessaggio(payload, m);
    return CreaTrama(0x42, 0x01, comando, QByteArray(1, '\0') + payload);
}

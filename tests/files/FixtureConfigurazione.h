#pragma once
// Configuration-file tests: a temporary base folder holding the generated
// templates, the shipped message table, a dictionary whose entry n reads
// "Vn", and every program-wide value the files touch reset.
#include "core/Codec.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "core/SetCom.h"
#include "cycle/CicloComunicazione.h"
#include "ecu/Assi.h"
#include "ecu/Commutazione.h"
#include "ecu/Mappa.h"
#include "ecu/Modifiche.h"
#include "ecu/TabellaRetta.h"
#include "ecu/TabelleAdattive.h"
#include "files/Archivio.h"
#include "files/FileConfigurazione.h"
#include "ecu/Transazione.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"
#include "support/Supporto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline const QString NomeDefault = QStringLiteral("01_lpg_1bar_Rovodu34.xar");

class FixtureConfigurazione : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ASSERT_TRUE(dir.isValid());
        ReimpostaGlobaliProgramma();
        ASSERT_NO_FATAL_FAILURE(PreparaCartellaBase(dir.path()));
        ASSERT_NO_FATAL_FAILURE(CaricaSetComSpedito());
        QByteArray diz = "###\r\n#English\r\n";
        for (int n = 0; n < 400; ++n)
            diz += "V" + QByteArray::number(n) + "\r\n";
        CaricaDizionarioProva(Lng(QString()), diz);
    }
    void TearDown() override { ReimpostaGlobaliProgramma(); }

    // Connected with the engine running, production data, messages 2 and 3
    // read, changed over to gas and message 2 read again; the trace cleared.
    static void AvviaSuGas(BancoSim& b)
    {
        ASSERT_TRUE(b.Connetti());
        b.ecu().keyOn();
        ASSERT_TRUE(b.ecu().start());
        b.Avanza(3000);
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgProduzione));
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgConfigurazione));
        ASSERT_TRUE(CommutaCarburante());
        b.Avanza(1000);
        ASSERT_TRUE(Transazione::LeggiMessaggio(MsgStato));
        b.PulisciTraccia();
    }

    QString Lng(const QString& nome) const { return dir.path() + QStringLiteral("/lng/") + nome; }
    QString Dati(const QString& nome) const { return dir.path() + QStringLiteral("/Data/") + nome; }
    QByteArray Default() const { return LeggiFileProva(Lng(NomeDefault)); }

    QTemporaryDir dir;
    RegistroBox box;
};

// The (header, data line) pairs of a file, note and information excluded.
inline std::vector<std::pair<QString, QString>> Sezioni(const QByteArray& testo)
{
    return SezioniDaTesto(testo).tutte;
}

// The file's text with the data line of a section replaced.
inline QByteArray ConLinea(QByteArray testo, const QString& intestazione, const QString& nuova)
{
    const QByteArray h = intestazione.toLatin1() + "\r\n";
    const int i = testo.indexOf(h);
    if (i < 0)
        return testo;
    const int inizio = i + h.size();
    const int fine = testo.indexOf("\r\n", inizio);
    return testo.replace(inizio, fine - inizio, nuova.toLatin1());
}

// The file's text without a section (header and data line).
inline QByteArray SenzaSezione(QByteArray testo, const QString& intestazione)
{
    const QByteArray h = intestazione.toLatin1() + "\r\n";
    const int i = testo.indexOf(h);
    if (i < 0)
        return testo;
    const int fine = testo.indexOf("\r\n", i + h.size());
    return testo.remove(i, fine + 2 - i);
}

// A frame line rebuilt with a change to its data bytes (length byte and
// checksum computed again).
template <typename F>
QString LineaModificata(const QString& linea, F cambia)
{
    const QByteArray t = HexInStringa(linea);
    QByteArray dati = t.mid(5, t.size() - 6);
    cambia(dati);
    return StringaInHex(TramaRisposta(static_cast<uint8_t>(t[3]), dati));
}

// A frame line with another status byte (checksum computed again): a reply
// in which the ECU refused.
inline QString LineaConStato(const QString& linea, uint8_t stato)
{
    QByteArray t = HexInStringa(linea);
    t[4] = static_cast<char>(stato);
    t.chop(1);
    t.append(static_cast<char>(CalcolaChecksum(t)));
    return StringaInHex(t);
}

// A "[BLK_3]" line with data byte i set to v (length and checksum kept right).
inline QString Blocco3Con(const QString& linea, int i, uint8_t v)
{
    return LineaModificata(linea, [&](QByteArray& d) { d[i] = static_cast<char>(v); });
}

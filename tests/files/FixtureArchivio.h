#pragma once
// A temporary base folder with "Data" and "lng", the shipped dictionary when
// the build has made it, and the archive globals reset.
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/ModGlobFunct.h"
#include "core/Pagine.h"
#include "files/Archivio.h"
#include "support/Supporto.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

class FixtureArchivio : public ::testing::Test {
protected:
    void SetUp() override
    {
        AssicuraApplicazione();
        ASSERT_TRUE(dir.isValid());
        ReimpostaGlobaliCore();
        ReimpostaGlobaliArchivio();
        Pagine = ServiziPagine{};
        ImpostaPercorsi(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Data"));
        QDir(dir.path()).mkpath(QStringLiteral("lng"));
        const QString diz = QStringLiteral(APP_DIR "/lng/diz.diz");
        if (QFile::exists(diz))
            QFile::copy(diz, dir.path() + QStringLiteral("/lng/diz.diz"));
        CaricaDizionario("0");
    }

    void TearDown() override
    {
        Pagine = ServiziPagine{};
        ReimpostaGlobaliArchivio();
        ReimpostaGlobaliCore();
    }

    void CaricaDizionario(const QByteArray& lingua)
    {
        Scrivi(QStringLiteral("lng/diz.con"), lingua + "\r\n");
        Lingue.SetPathDizionario(dir.path() + QStringLiteral("/lng/diz.diz"));
        Lingue.SetPathAttualeLingua(dir.path() + QStringLiteral("/lng/diz.con"));
        Lingue.LoadDizionario();
    }

    // Writes a file under the base folder (relative path).
    void Scrivi(const QString& rel, const QByteArray& dati)
    {
        QFile f(dir.path() + QLatin1Char('/') + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(dati);
    }

    // A minimal configuration file: information line, note, one section.
    static QByteArray FileConfigurazione(const QByteArray& nota)
    {
        return "[INFO]\r\nTest, file created 14/03/2011 12:00:00\r\n[NOTE]\r\n" + nota +
               "\r\n[FW]\r\n42012A2100\r\n";
    }

    // A template whose message-15 frame holds the id at byte 57 and has the
    // given number of bytes.
    static QByteArray Template(int id, int byte = 101)
    {
        std::vector<uint8_t> frame(static_cast<size_t>(byte), 0);
        frame[0] = 0x42;
        frame[1] = 0x01;
        frame[2] = 0x64;
        frame[3] = 0x6E;
        if (byte > 57)
            frame[57] = static_cast<uint8_t>(id);
        QByteArray dati;
        ByteInStringa(frame, dati);
        return "[INFO]\r\nx\r\n[NOTE]\r\nt\r\n[BLK_6]\r\n" + StringaInHex(dati).toLatin1() + "\r\n";
    }

    QTemporaryDir dir;
};

// Boot mode and the bootloader: the frame sequence of a firmware update, its
// refusals, and an update cut off half-way.
#include "BancoMotore.h"
#include "core/FileCriptati.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The new firmware: the present image with the version 04.69, built
// 01/03/2011.
QByteArray NuovaImmagine(const sim::SimEcu& ecu)
{
    // Only the 6 bytes at the identification record's offset from the flash base change, so the
    // new image differs from the present one in version and date alone.
    QByteArray img = ecu.flash().image();
    const int rec = int(ecu.flash().recordAddress() - ecu.flash().base());
    img.replace(rec, 6, QByteArray::fromHex("046901032011"));
    return img;
}

// Block-write payload: a leading 0, a 24-bit address high byte first, then the data; 0xFC0000
// gives 00 FC 00 00. A nonzero first byte is refused with 0x03.
QByteArray Blocco(uint32_t a, const QByteArray& dati)
{
    QByteArray p(1, 0);
    p.append(char(a >> 16)).append(char(a >> 8)).append(char(a));
    return p + dati;
}

// A reply shorter than 6 bytes, a missing one included, gives 0xEE, so it never reads as success.
uint8_t Stato(const sim::Reply& r) { return r.frame.size() >= 6 ? uint8_t(r.frame[4]) : 0xEE; }

// Prepare, erase, every non-blank block in rising order (stops after
// `finoA` blocks when >= 0), restart. False when a step is refused.
bool Aggiorna(BancoMotore& b, const QByteArray& img, int finoA = -1)
{
    // 0x06 enters boot mode and 0x07 erases; a block sent before the erase is refused.
    if (Stato(b.Invia(0x06)) != 0) return false;
    if (Stato(b.Invia(0x07)) != 0) return false;
    int scritti = 0;
    for (int off = 0; off < img.size(); off += 128) {
        const QByteArray d = img.mid(off, 128);
        // Blocks that are all 0xFF are not sent, so only the image's non-blank blocks count toward
        // finoA.
        if (d == QByteArray(128, char(0xFF))) continue;
        // With finoA = 40, true comes back after exactly 40 blocks and no 0x0A, leaving the flash
        // half-written.
        if (finoA >= 0 && scritti == finoA) return true;
        if (Stato(b.Invia(0x08, Blocco(b.ecu.flash().base() + uint32_t(off), d))) != 0) return false;
        ++scritti;
    }
    const sim::Reply r = b.Invia(0x0A);
    // The restart must announce 3000000 µs of silence. Invia moves the clock past it, so the ECU
    // has restarted by the time this returns.
    return Stato(r) == 0 && r.silentUs == 3000000;
}

} // namespace

TEST(SimBoot, FirmwareUpdateLeavesTheNewRecordAndTheProductionData)
{
    BancoMotore b;
    // The production reply and bytes 3–6 of stored message 2 are kept for comparison. The map is
    // filled with 7 and stored, so the last check shows the update brought back the factory
    // configuration.
    const QByteArray produzione = b.Invia(0x30).frame;
    const QByteArray ore = b.ecu.nv().msg[2].mid(3, 4);
    b.ecu.ram().map.fill(char(7));
    b.Invia(0x15);
    const QByteArray img = NuovaImmagine(b.ecu);
    ASSERT_TRUE(Aggiorna(b, img));
    EXPECT_TRUE(b.ecu.flash().valid());
    EXPECT_FALSE(b.ecu.bootMode());
    EXPECT_EQ(b.Invia(0x21).frame.mid(5, 6).toHex(), "046901032011");
    EXPECT_EQ(b.Invia(0x30).frame, produzione);
    EXPECT_EQ(b.ecu.nv().msg[2].mid(3, 4), ore) << "running hours kept";
    EXPECT_NE(b.ecu.ram().map.at(0), 7) << "configuration back to the factory one";
}

TEST(SimBoot, RefusalsOfTheBootloader)
{
    BancoMotore b;
    b.ecu.keyOn();
    EXPECT_EQ(Stato(b.Invia(0x06)), 0x04) << "key on";
    b.ecu.keyOff();
    for (uint8_t c : {0x07, 0x08, 0x0A}) EXPECT_EQ(Stato(b.Invia(c)), 0x04) << "application mode " << int(c);
    ASSERT_EQ(Stato(b.Invia(0x06)), 0);
    EXPECT_TRUE(b.ecu.bootMode());
    // In boot mode the identification reply carries only the status byte, with no record.
    EXPECT_EQ(b.Invia(0x21).frame.toHex(), "420104210066");
    EXPECT_EQ(b.Invia(0x0C).frame, QByteArray()) << "no live values in boot mode";
    const QByteArray d(128, char(0x11));
    EXPECT_EQ(Stato(b.Invia(0x08, Blocco(0xFC0000, d))), 0x04) << "not erased";
    ASSERT_EQ(Stato(b.Invia(0x07)), 0);
    // A 100-byte payload is refused as a bad length (0x02).
    EXPECT_EQ(Stato(b.Invia(0x08, Blocco(0xFC0000, d).left(100))), 0x02);
    EXPECT_EQ(Stato(b.Invia(0x08, Blocco(0xFFF000, d))), 0x03) << "outside the sectors";
    QByteArray x = Blocco(0xFC0000, d);
    x[0] = 1;
    EXPECT_EQ(Stato(b.Invia(0x08, x)), 0x03);
    EXPECT_EQ(Stato(b.Invia(0x08, Blocco(0xFC0000, d))), 0);
    // A second write to the same address is refused, and the flash reports a failed write.
    EXPECT_EQ(Stato(b.Invia(0x08, Blocco(0xFC0000, d))), 0x04);
    EXPECT_TRUE(b.ecu.flash().writeFailed());
}

TEST(SimBoot, PowerCutHalfWayLeavesBootModeAndASecondUpdateSucceeds)
{
    BancoMotore b;
    const QByteArray img = NuovaImmagine(b.ecu);
    ASSERT_TRUE(Aggiorna(b, img, 40));
    ASSERT_EQ(b.ecu.control("power-cut"), "ok");
    // 3500 ms is past the 3 s restart silence; with the flash half-written the ECU comes back in
    // boot mode.
    b.Vai(3500);
    EXPECT_TRUE(b.ecu.bootMode());
    EXPECT_EQ(b.Invia(0x21).frame.toHex(), "420104210066");
    ASSERT_TRUE(Aggiorna(b, img));
    EXPECT_FALSE(b.ecu.bootMode());
    EXPECT_EQ(b.ecu.idRecord().left(6).toHex(), "046901032011");
}

TEST(SimBoot, LinkLostDuringTheUpdateByFault)
{
    BancoMotore b;
    const QByteArray img = NuovaImmagine(b.ecu);
    // The fault cuts the power on the tenth 0x08, so Aggiorna fails there.
    ASSERT_EQ(b.ecu.control("fault cmd=0x08 nth=10 power-cut"), "ok");
    EXPECT_FALSE(Aggiorna(b, img));
    b.Vai(3500);
    EXPECT_TRUE(b.ecu.bootMode()) << "half-written flash";
    b.ecu.clearFaults();
    ASSERT_TRUE(Aggiorna(b, img));
    EXPECT_FALSE(b.ecu.bootMode());
}

TEST(SimBoot, BootFaultAndScenarioStartInBootMode)
{
    BancoMotore b;
    ASSERT_EQ(b.ecu.control("fault always boot"), "ok");
    b.Vai(3500);
    EXPECT_TRUE(b.ecu.bootMode());
    sim::Scenario s;
    s.boot = true;
    BancoMotore c(s);
    EXPECT_TRUE(c.ecu.bootMode());
    EXPECT_EQ(c.Invia(0x21).frame.toHex(), "420104210066");
}

// The scenario's own firmware image and sector table, plain and scrambled.
TEST(SimBoot, FirmwareAndSectorsFromTheScenario)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An S2 record: a count byte of data length plus 4 (three address bytes and the checksum), the
    // address, the data, then the ones' complement of the byte sum.
    auto srec = [](uint32_t a, const QByteArray& d) {
        QByteArray r;
        r.append(char(d.size() + 4)).append(char(a >> 16)).append(char(a >> 8)).append(char(a)).append(d);
        uint8_t sum = 0;
        for (char c : r) sum += uint8_t(c);
        return "S2" + (r + char(~sum)).toHex().toUpper();
    };
    const QByteArray record = QByteArray::fromHex("046701022011") + QByteArray(32, 'x');
    // The address under the section is where the second record lies, and idRecord must read that
    // record back.
    const QList<QByteArray> righe = {"[AdrFrmwarEcu]", "00F01000", srec(0xF00000, QByteArray(32, char(0x5A))),
                                     srec(0xF01000, record), "S804F00000FF"};
    // Two sectors, 0xF00000–0xF00FFF and 0xF01000–0xF01FFF; the flash's base and last address come
    // from them.
    const QList<QByteArray> settori = {"H00F00000 H00F00FFF", "H00F01000 H00F01FFF"};
    auto scrivi = [&](const QString& nome, const QList<QByteArray>& l, bool criptato) {
        QFile f(dir.filePath(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // A scrambled file opens with one scrambled header line, and every following line is
        // scrambled on its own, each ending in CR LF.
        if (criptato) f.write(CriptaRiga(QStringLiteral("PELIDRANO")).toLatin1() + "\r\n");
        for (const QByteArray& r : l) f.write((criptato ? CriptaRiga(QString::fromLatin1(r)).toLatin1() : r) + "\r\n");
    };
    for (bool criptato : {false, true}) {
        scrivi("fw.s19", righe, criptato);
        scrivi("Flash.ini", settori, criptato);
        sim::Scenario s;
        s.firmwareFile = dir.filePath("fw.s19");
        s.sectorsFile = dir.filePath("Flash.ini");
        BancoMotore b(s);
        EXPECT_FALSE(b.ecu.bootMode()) << criptato;
        EXPECT_EQ(b.ecu.idRecord(), record) << criptato;
        EXPECT_EQ(b.ecu.flash().base(), 0xF00000u);
        EXPECT_EQ(b.ecu.flash().last(), 0xF01FFFu);
        EXPECT_EQ(b.ecu.flash().read(0xF00000, 2).toHex(), "5a5a");
    }
    // A blank image: the application is not valid, the ECU starts in boot mode.
    scrivi("vuoto.s19", {"S804F00000FF"}, false);
    // The file holds only the S8 end line and no data, so the image is blank.
    sim::Scenario s;
    s.firmwareFile = dir.filePath("vuoto.s19");
    BancoMotore b(s);
    EXPECT_TRUE(b.ecu.bootMode());
}

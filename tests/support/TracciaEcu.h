#pragma once
// Reading the pipe trace of a bench as steps: the pipe command and, for
// command 6, the ECU command and its payload.
#include "core/Dialoghi.h"
#include "core/Lingue.h"
#include "link/SimLine.h"
#include "sim/SimEcu.h"
#include "support/BancoSim.h"
#include "support/FileProva.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <memory>
#include <vector>

struct PassoPipe {
    int pipe = 0;
    int ecu = -1;          // command 6 only
    QByteArray payload;    // command 6: the ECU frame's payload; otherwise the text
    bool operator==(const PassoPipe&) const = default;
};

inline std::vector<PassoPipe> Passi(const BancoSim& banco)
{
    std::vector<PassoPipe> v;
    for (const QByteArray& r : banco.Richieste()) {
        PassoPipe p;
        p.pipe = static_cast<uint8_t>(r[2]);
        const QByteArray testo = r.mid(8);
        if (p.pipe == 6 && testo.size() >= 5) {
            p.ecu = static_cast<uint8_t>(testo[3]);
            p.payload = testo.mid(4, testo.size() - 5);
        } else {
            p.payload = testo;
        }
        v.push_back(p);
    }
    return v;
}

// Pipe command 4 with that mode.
inline bool E_Modo(const PassoPipe& p, int modo)
{
    return p.pipe == 4 && p.payload == QByteArray(1, static_cast<char>(modo));
}

// A dictionary whose entry n reads "Vn" (current language 0), so a test can
// tell which entry a box showed.
inline void CaricaDizionarioNumerato(const QTemporaryDir& dir)
{
    QByteArray diz = "###\r\n#English\r\n";
    for (int n = 0; n < 100; ++n)
        diz += "V" + QByteArray::number(n) + "\r\n";
    ScriviFileProva(dir.filePath("diz.diz"), diz);
    ScriviFileProva(dir.filePath("diz.con"), "0\r\n");
    Lingue = ClsLingue();
    Lingue.SetPathDizionario(dir.filePath("diz.diz"));
    Lingue.SetPathAttualeLingua(dir.filePath("diz.con"));
    Lingue.LoadDizionario();
}

// The simulated ECU behind a line that alters the first data byte of every
// request frame with one ECU command (checksum made good again): the ECU
// stores other bytes than the program sent, as a faulty memory would.
class LineaAlterata : public LineaSeriale {
public:
    LineaAlterata(std::unique_ptr<SimLine> l, const int* c) : linea(std::move(l)), comando(c) {}
    bool Apri(int baud) override { return linea->Apri(baud); }
    void Chiudi() override { linea->Chiudi(); }
    bool Aperta() const override { return linea->Aperta(); }
    bool Scrivi(const QByteArray& dati) override
    {
        QByteArray d = dati;
        const int inizioDati = *comando == 0x13 || *comando == 0x4C || *comando == 0x4F ? 7 : 4;
        if (d.size() > inizioDati + 1 && static_cast<uint8_t>(d[3]) == *comando) {
            d[inizioDati] = static_cast<char>(d[inizioDati] ^ 0x21);
            d[d.size() - 1] = static_cast<char>(d[d.size() - 1] ^ 0x21);
        }
        return linea->Scrivi(d);
    }
    void Svuota() override { linea->Svuota(); }
    QByteArray Leggi(double scadenzaUsec, bool& errore) override { return linea->Leggi(scadenzaUsec, errore); }
    void Inattivo() override { linea->Inattivo(); }

private:
    std::unique_ptr<SimLine> linea;
    const int* comando;
};

// A bench whose simulated ECU sits behind a LineaAlterata; `comando` (-1:
// none) can change during the test.
struct BancoAlterato {
    int comando = -1;
    std::shared_ptr<sim::SimEcu> ecu = std::make_shared<sim::SimEcu>();
    BancoSim banco{[this](int, const QString& d) -> std::unique_ptr<LineaSeriale> {
                       if (d != QLatin1String("sim"))
                           return nullptr;
                       return std::make_unique<LineaAlterata>(
                           std::make_unique<SimLine>(ecu, banco.OrologioDelLink(), 0.0), &comando);
                   },
                   BancoSim::ImpostazioniBanco()};
};

#pragma once
// A tiny ECU of its own behind the serial-line interface, for tests of the
// link core that need exact control of the line: it answers 0x21 with a
// 44-byte identification frame and every other well-formed frame with
// status 0 and `dati`, after `esecuzioneUsec`, bytes spaced by `usecByte`.
// Switches make it silent, cut, corrupt or hang up.
#include "link/LineaSeriale.h"
#include "link/OrologioLink.h"

#include <deque>
#include <vector>

class LineaFinta : public LineaSeriale {
public:
    explicit LineaFinta(OrologioLink& o) : orologio(o) {}
    bool Apri(int baud) override;
    void Chiudi() override { aperta = false; inArrivo.clear(); }
    bool Aperta() const override { return aperta; }
    bool Scrivi(const QByteArray& dati) override;
    void Svuota() override;
    QByteArray Leggi(double scadenzaUsec, bool& errore) override;

    // What it does.
    QByteArray dati = QByteArray(95, '\x11');
    double esecuzioneUsec = 2000;
    double usecByte = 174;
    bool muta = false;          // no reply
    int tagliaA = -1;           // send only the first N bytes
    int pausaDopo = -1;         // pause pausaUsec after the first N bytes
    double pausaUsec = 0;
    bool xorErrato = false;
    int comandoEco = -1;        // echo this command instead of the request's
    bool apribile = true;       // Apri fails when false
    bool staccaOra = false;     // the next read or write reports a hang-up
    bool spazzatura = false;    // a few noise bytes before the frame

    // What it saw.
    std::vector<QByteArray> ricevute;
    int aperture = 0;
    int baud = 0;

private:
    OrologioLink& orologio;
    bool aperta = false;
    struct Byte {
        double t;
        char b;
    };
    std::deque<Byte> inArrivo;
};

// `42 01 L cmd 00 data X`.
QByteArray TramaRispostaEcu(uint8_t comando, const QByteArray& dati, uint8_t stato = 0);
// `41 02 L cmd payload X`.
QByteArray TramaRichiestaEcu(uint8_t comando, const QByteArray& payload = QByteArray());

// Forwards to a line the test owns, so the link may make and drop its line
// object on every port command while the test keeps looking at one.
class LineaPrestata : public LineaSeriale {
public:
    explicit LineaPrestata(LineaSeriale& l) : linea(l) {}
    bool Apri(int baud) override { return linea.Apri(baud); }
    void Chiudi() override { linea.Chiudi(); }
    bool Aperta() const override { return linea.Aperta(); }
    bool Scrivi(const QByteArray& d) override { return linea.Scrivi(d); }
    void Svuota() override { linea.Svuota(); }
    QByteArray Leggi(double s, bool& e) override { return linea.Leggi(s, e); }
    void Inattivo() override { linea.Inattivo(); }

private:
    LineaSeriale& linea;
};

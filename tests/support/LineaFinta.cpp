/*
 * Builds XOR-checked ECU frames and plays a scripted ECU on the link's clock. Each write is
 * charged its transmission time and recorded. It is answered by queueing reply bytes, each stamped
 * with an arrival time, and reads release those bytes only as the clock reaches them. Apri and
 * Chiudi reset the pending bytes; Svuota drops those already due.
 */
#include "support/LineaFinta.h"

QByteArray TramaRispostaEcu(uint8_t comando, const QByteArray& dati, uint8_t stato)
{
    QByteArray f;
    // The length byte is the data size plus 4. For example, 3 data bytes give 42 01 07 cmd stato d
    // d d X, where X is the XOR of every byte before it.
    f.append('\x42').append('\x01').append(char(dati.size() + 4)).append(char(comando)).append(char(stato));
    f += dati;
    uint8_t x = 0;
    for (char c : f)
        x ^= static_cast<uint8_t>(c);
    return f.append(char(x));
}

QByteArray TramaRichiestaEcu(uint8_t comando, const QByteArray& payload)
{
    QByteArray f;
    // The length is the payload size plus 3; the last byte again XORs all the bytes before it.
    f.append('\x41').append('\x02').append(char(payload.size() + 3)).append(char(comando));
    f += payload;
    uint8_t x = 0;
    for (char c : f)
        x ^= static_cast<uint8_t>(c);
    return f.append(char(x));
}

bool LineaFinta::Apri(int b)
{
    // Counts every attempt, including those refused when apribile is false.
    ++aperture;
    if (!apribile)
        return false;
    baud = b;
    aperta = true;
    // Reopening clears a pending hang-up and any bytes still queued from before.
    staccaOra = false;
    inArrivo.clear();
    return true;
}

bool LineaFinta::Scrivi(const QByteArray& richiesta)
{
    if (!aperta || staccaOra)
        return false;
    // For example, a 5-byte request at 174 µs per byte moves the clock on 870 µs before the reply
    // is scheduled.
    const double fine = orologio.Usec() + richiesta.size() * usecByte;
    orologio.DormiFino(fine);
    ricevute.push_back(richiesta);
    if (!inArrivo.empty())
        return true; // still answering the previous frame: this one is lost
    // Requests shorter than 5 bytes are recorded but get no reply.
    if (muta || richiesta.size() < 5)
        return true;
    const uint8_t cmd = static_cast<uint8_t>(richiesta[3]);
    QByteArray r = cmd == 0x21 ? TramaRispostaEcu(0x21, QByteArray(38, '\x04')) : TramaRispostaEcu(cmd, dati);
    // The echoed command replaces the reply's command byte, while the data is still chosen from
    // the request's command.
    if (comandoEco >= 0)
        r = TramaRispostaEcu(uint8_t(comandoEco), cmd == 0x21 ? QByteArray(38, '\x04') : dati);
    // Corruptions apply in this order: the checksum is inverted, then the frame is cut, then noise
    // is prepended. A cut can therefore drop the bad checksum, and the noise bytes sit outside the
    // checksum.
    if (xorErrato)
        r[r.size() - 1] = char(~static_cast<uint8_t>(r.back()));
    if (tagliaA >= 0)
        r.truncate(tagliaA);
    if (spazzatura)
        r.prepend(QByteArray::fromHex("00FF42"));
    // For example, with fine 10000, esecuzioneUsec 2000, usecByte 174 and pausaDopo 2, the bytes
    // arrive at 12174 and 12348. The third byte arrives at 12522 plus pausaUsec.
    double t = fine + esecuzioneUsec;
    for (int i = 0; i < r.size(); ++i) {
        if (i == pausaDopo)
            t += pausaUsec;
        t += usecByte;
        inArrivo.push_back({t, r[i]});
    }
    return true;
}

void LineaFinta::Svuota()
{
    // Only bytes whose time has come are dropped; a reply still arriving keeps its later bytes.
    while (!inArrivo.empty() && inArrivo.front().t <= orologio.Usec())
        inArrivo.pop_front();
}

QByteArray LineaFinta::Leggi(double scadenza, bool& errore)
{
    errore = false;
    if (!aperta || staccaOra) {
        errore = true;
        return {};
    }
    // When nothing arrives by the deadline, the clock moves to the deadline and the read returns
    // empty with no error.
    if (inArrivo.empty() || inArrivo.front().t > scadenza) {
        orologio.DormiFino(scadenza);
        return {};
    }
    orologio.DormiFino(inArrivo.front().t);
    QByteArray b;
    // Takes every byte due by the first byte's arrival. With usecByte above 0 the times strictly
    // increase, so each read yields one byte.
    while (!inArrivo.empty() && inArrivo.front().t <= orologio.Usec()) {
        b.append(inArrivo.front().b);
        inArrivo.pop_front();
    }
    return b;
}

#pragma once
// The line page's delayed write: each release of a move button arms the
// write 250 ms ahead, a press cancels an armed write, and the page's 200 ms
// tick posts it once it is due. A write that falls due while another request
// holds the slot stays armed and goes at the first tick that finds the slot
// free, so the ECU never keeps a line other than the one shown.
#include <cstdint>

class ScritturaRitardata {
public:
    static constexpr double RitardoUsec = 250000.0;
    static constexpr int PeriodoMs = 200;

    void Pressione() { scadenza = 0; }
    void Rilascio(double oraUsec) { scadenza = oraUsec + RitardoUsec; }
    bool Armata() const { return scadenza != 0; }
    double Scadenza() const { return scadenza; }
    // One tick: true when the write must be posted now (the write is then
    // disarmed); slotLibero false keeps a due write armed.
    bool tick(double oraUsec, bool slotLibero)
    {
        if (scadenza == 0 || !(oraUsec > scadenza))
            return false;
        if (!slotLibero)
            return false;
        scadenza = 0;
        return true;
    }

private:
    double scadenza = 0; // µs on the program's clock; 0 = no write armed
};

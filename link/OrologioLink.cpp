#include "link/OrologioLink.h"

#include "core/Tempo.h"

#include <chrono>
#include <thread>

double OrologioLinkReale::Usec()
{
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

void OrologioLinkReale::DormiFino(double scadenza)
{
    const double resto = scadenza - Usec();
    if (resto > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(resto + 0.999)));
}

double OrologioLinkCondiviso::Usec() { return orologio.Usec(); }

void OrologioLinkCondiviso::DormiFino(double scadenza)
{
    // The real program clock would process window events here; the link
    // never runs inside the program's event loop with the real clock.
    while (orologio.Usec() < scadenza)
        orologio.AttendiFino(scadenza);
}

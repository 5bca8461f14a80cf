/*
 * Turns a PID 06..09 byte into trim text and a PID 03 byte into its status case.
 */
#include "obd/FormatoObd.h"

#include "core/Globali.h"
#include "core/ModGlobFunct.h"

namespace FormatoObd {

QString TestoTrim(int32_t byte)
{
    const float x = float(byte) / 128.0f * 100.0f - 100.0f;
    double r = ArrotondaPari(double(x) * 10.0) / 10.0;
    // -0 becomes 0, so a tiny negative trim prints "0".
    if (r == 0)
        r = 0;
    QString t = QString::number(r, 'f', 1);
    if (t.endsWith(QLatin1String(".0")))
        t.chop(2);
    return t.replace(QLatin1Char('.'), SeparatoreDecimale);
}

int CasoStatoPid03(int32_t byte)
{
    for (int k = 0; k < 5; ++k)
        if (byte & (1 << k))
            return k + 1;
    return 6;
}

} // namespace FormatoObd

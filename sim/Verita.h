#pragma once
// The physics the ECU is calibrated against ("the hidden truth" of a
// scenario): the correction each operating cell really needs, the injector's
// true dead time and the factors by which pressure and temperatures change
// what an opening delivers.
//
// The hidden map is looked up on the axis vectors the ECU held when the
// scenario started, so a fitter editing the ECU's axes does not move the
// physics.
#include <QByteArray>
#include <QString>
#include <array>

namespace sim {

class HiddenTruth {
public:
    static constexpr int kRows = 24;
    static constexpr int kCols = 23;

    // "[HIDDEN MAP]": `flat <µs>`, `profile <file> <b0>` or `table <file>`
    // (empty: flat 384). The profile needs the start configuration: the
    // correction step, the ECU's dead time and the idle cell.
    struct Start {
        QByteArray rpmVector, tinjVector;
        double stepUs = 128;
        double deadUs = 0;
        int idleRow = 0, idleCol = 0;
    };
    bool configure(const QString& spec, const Start& start, QString* error = nullptr);

    // Row and column of the cell for an engine speed and a measured time.
    int row(double rpm) const;
    int col(double xUs) const;
    // H at that operating point (µs).
    double at(double rpm, double xUs) const;
    double cell(int r, int c) const { return h[std::size_t(r * kCols + c)]; }

    // What an opening of gUs delivers, in petrol-equivalent µs, before the
    // physical factors: x + petrol offset where x + H(x) = gUs - dead time.
    double petrolEquivalent(double rpm, double gUs, double deadUs, double petrolOffsetUs) const;

private:
    std::array<double, kRows * kCols> h{};
    QByteArray rpmVec, tinjVec;
};

// Physical factors on the delivered gas.
double pressureFactor(double gasPressure, double setPressure);
double gasTemperatureFactor(double tGas);
double reducerFactor(double tReducer, bool cng);

} // namespace sim

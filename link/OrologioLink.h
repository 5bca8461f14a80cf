#pragma once
// The link's clock: real time in the communication process, the program's
// virtual clock in tests (one clock for program, link and simulated ECU).
class Orologio;

class OrologioLink {
public:
    virtual ~OrologioLink() = default;
    // Monotonic microseconds; only differences are meaningful.
    virtual double Usec() = 0;
    // Returns when the clock has reached the deadline (a virtual clock jumps).
    virtual void DormiFino(double scadenzaUsec) = 0;
};

// std::chrono::steady_clock and a plain sleep (no event loop in the link).
class OrologioLinkReale : public OrologioLink {
public:
    double Usec() override;
    void DormiFino(double scadenzaUsec) override;
};

// The program's clock (src/core/Tempo.h) seen as the link's: tests share one
// OrologioFinto between the program, the link and the simulated ECU.
class OrologioLinkCondiviso : public OrologioLink {
public:
    explicit OrologioLinkCondiviso(Orologio& o) : orologio(o) {}
    double Usec() override;
    void DormiFino(double scadenzaUsec) override;

private:
    Orologio& orologio;
};

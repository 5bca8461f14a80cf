#pragma once
// A text fitted to its room by its font size. Every font size a text is
// measured at makes the font engine load a face of its own (the costliest
// step of measuring), so the search does not try size after size on the way
// down: it measures the largest size, estimates where the measure meets the
// room in proportion to the size, and confirms the estimate against its
// neighbour one step up (walking on from there when the estimate was off).
#include <functional>
#include <optional>

// Of the sizes `massimo`, `massimo - passo`, `massimo - 2 passo` ... down to
// no less than `minimo`, the largest whose `misura` (a measure that grows with
// the size, such as a text's width) is at most `spazio`; none when not even
// the least size's is. The answer is the one trying every size from the top
// gives; `misura` is called a few times only (three when the measure is about
// proportional to the size).
std::optional<double> DimensioneMassimaCheEntra(double massimo, double minimo, double passo, double spazio,
                                                const std::function<double(double)>& misura);

// Headers nearly every source of the program includes, parsed once per
// target instead of once per source: the Qt headers are most of what a
// compiler reads for a window's source, and under the sanitizers the parse
// is about half of its compile time. Sources still include what they use;
// this only saves the work.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <QtGui>
#include <QtWidgets>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

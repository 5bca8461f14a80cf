// The Qt Core-only targets' common headers (the simulated ECU, the
// communication process): see Programma.h.
#pragma once
#ifdef __cplusplus
#include <QtCore>
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#endif

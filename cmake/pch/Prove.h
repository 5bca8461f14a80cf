// The test programs' common headers (see Programma.h): the program's own,
// GoogleTest's and Qt Test's.
#pragma once
#ifdef __cplusplus
#include "Programma.h"
#include <QTest>
#include <gtest/gtest.h>
#endif

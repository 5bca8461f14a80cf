/*
 * Checks that ImpostaPercorsi builds the message-table, data-folder and default-configuration
 * paths under a base folder given without trailing slash.
 */
#include "core/Globali.h"

#include <gtest/gtest.h>

TEST(Percorsi, SonoCostruitiSullaCartellaBase)
{
    ImpostaPercorsi("/opt/tool");
    EXPECT_EQ(PathSetCom, "/opt/tool/bin/SetCom.ini");
    EXPECT_EQ(CartellaDati, "/opt/tool/Data/");
    EXPECT_EQ(PathConfigDefault, "/opt/tool/lng/01_lpg_1bar_Rovodu34.xar");
}

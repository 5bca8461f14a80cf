/*
 * Tests the archive helpers against the temporary base folder that SetUp points the paths at. They
 * cover building and splitting vehicle file names from seven fields, checking field characters,
 * keeping names inside the data folder, finding and deleting archive files, and reading the
 * manufacturers list and file notes. They also cover listing the archive by prefix, reading
 * template ids and ordering the system templates. Each test writes its own files with Scrivi, so
 * nothing carries over between tests.
 */
#include "FixtureArchivio.h"

#include <QFileInfo>

using Archivio = FixtureArchivio;

TEST_F(Archivio, NomeDaiCampiConSeparatoriVuoti)
{
    // Empty fields still get their separator: seven fields always give six underscores, so fields
    // 3, 4, 6 and 7 left empty turn "BRANDA", "SEDAN" and "55" into "BRANDA_SEDAN___55__" before
    // ".car" is added.
    CampiVeicolo campi;
    campi[CampoCostruttore] = "BRANDA";
    campi[CampoModello] = "SEDAN";
    campi[CampoPotenza] = "55";
    EXPECT_EQ(ComponiNomeArchivio(campi), "BRANDA_SEDAN___55__.car");
    EXPECT_EQ(ComponiSuffissoTitolo("BRANDA_SEDAN___55__.car"), " - [BRANDA_SEDAN___55__.car] ");
}

TEST_F(Archivio, NomeDivisoNeiSetteCampi)
{
    struct Caso {
        const char* voce;
        CampiVeicolo attesi;
    };
    // Splitting accepts any number of fields. Missing fields come back empty, fields past the
    // seventh are dropped, and a trailing ".car" is not kept in the last field. A name without
    // underscores fills only the first field.
    const Caso casi[] = {
        {"BRANDB_WAGON_AB123CD_4_66_7_4.car", {"BRANDB", "WAGON", "AB123CD", "4", "66", "7", "4"}},
        {"BRANDA_SEDAN___55__.car", {"BRANDA", "SEDAN", "", "", "55", "", ""}},
        {"A_B_C.car", {"A", "B", "C", "", "", "", ""}},
        {"1_2_3_4_5_6_7_8_9.car", {"1", "2", "3", "4", "5", "6", "7"}},
        {"ABCD", {"ABCD", "", "", "", "", "", ""}},
        {"", {"", "", "", "", "", "", ""}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(DividiNomeArchivio(c.voce), c.attesi) << c.voce;
}

TEST_F(Archivio, SoloICaratteriDelNomePassano)
{
    // The empty field is valid. Spaces, lower case, a backquote and digits pass. The underscore
    // and dot, both path separators, the dash, the colon, non-ASCII letters and wildcards are
    // refused.
    const std::pair<const char*, bool> casi[] = {
        {"", true},          {"BRANDA 2", true}, {"abc`xyz09", true}, {"A_B", false},
        {"A.B", false},      {"..", false},      {"A/B", false},      {"A\\B", false},
        {"A-B", false},      {"A:B", false},     {"\xc3\x89T\xc3\x89", false}, {"A*", false},
    };
    for (auto [testo, valido] : casi)
        EXPECT_EQ(CampoVeicoloValido(QString::fromUtf8(testo)), valido) << testo;
}

TEST_F(Archivio, IlPercorsoRestaNellaCartellaDati)
{
    // A plain name is appended directly to CartellaDati, which therefore already ends with a
    // separator. An empty name, a dot name or anything holding a slash or backslash gives an empty
    // path.
    EXPECT_EQ(PercorsoInArchivio("A_B___5__.car"), CartellaDati + "A_B___5__.car");
    for (const char* nome : {"", ".", "..", "../x.car", "a/b.car", "..\\x.car", "/etc/passwd"})
        EXPECT_TRUE(PercorsoInArchivio(nome).isEmpty()) << nome;
}

TEST_F(Archivio, SoloUnFileDellArchivioSiTrovaESiElimina)
{
    Scrivi("Data/A_B___5__.car", "x");
    // Written one level above Data, so reaching it through "../" or "..\\" must fail for both
    // lookup and deletion.
    Scrivi("escluso.car", "x");
    EXPECT_EQ(FileInArchivio("A_B___5__.car"), CartellaDati + "A_B___5__.car");
    for (const char* nome : {"manca.car", "", "../escluso.car", "..\\escluso.car"})
        EXPECT_TRUE(FileInArchivio(nome).isEmpty()) << nome;

    // The refused delete must leave the file outside the archive in place; a missing file also
    // counts as a failed delete.
    EXPECT_FALSE(EliminaDallArchivio("../escluso.car"));
    EXPECT_TRUE(QFile::exists(CartellaBase + "/escluso.car"));
    EXPECT_FALSE(EliminaDallArchivio("manca.car"));
    EXPECT_TRUE(EliminaDallArchivio("A_B___5__.car"));
    EXPECT_FALSE(QFile::exists(CartellaDati + "A_B___5__.car"));
}

TEST_F(Archivio, CostruttoriInMaiuscoloConVoceVuotaFinale)
{
    // Names are upper-cased and an empty entry is added after them. A file with no names gives an
    // empty list with no extra entry.
    Scrivi("Data/Costruttori.txt", "brandA\r\nBrandB\r\n");
    EXPECT_EQ(LeggiCostruttori(PathCostruttori), QStringList({"BRANDA", "BRANDB", ""}));
    Scrivi("Data/Costruttori.txt", "");
    EXPECT_TRUE(LeggiCostruttori(PathCostruttori).isEmpty());
}

TEST_F(Archivio, CostruttoriMancantiCreatiVuoti)
{
    // A missing list is created as an empty file and read as an empty list.
    ASSERT_FALSE(QFile::exists(PathCostruttori));
    EXPECT_TRUE(LeggiCostruttori(PathCostruttori).isEmpty());
    EXPECT_TRUE(QFile::exists(PathCostruttori));
    EXPECT_EQ(QFileInfo(PathCostruttori).size(), 0);
}

TEST_F(Archivio, NotaTraNoteELaSezioneSeguente)
{
    // The note runs from the line after "[NOTE]" to the next section header or the end of the
    // file, without its final CRLF. Inner CRLFs and a leading empty line are kept, and the bytes
    // are read as UTF-8. With no "[NOTE]" header, or with no file at all, the note is empty.
    const std::pair<const char*, const char*> casi[] = {
        {"[INFO]\r\nx\r\n[NOTE]\r\nriga 1\r\nriga 2\r\n[FW]\r\n42\r\n", "riga 1\r\nriga 2"},
        {"[INFO]\r\nx\r\n[NOTE]\r\nsola\r\n", "sola"},
        {"[INFO]\r\nx\r\n[NOTE]\r\nfine\r\nsenza a capo", "fine\r\nsenza a capo"},
        {"[INFO]\r\nx\r\n[NOTE]\r\n", ""},
        {"[INFO]\r\nx\r\n[NOTE]", ""},
        {"[INFO]\r\nx\r\n[FW]\r\n42\r\n", ""},
        {"[NOTE]\r\n\r\nseconda\r\n[FW]\r\n", "\r\nseconda"},
        {"[NOTE]\r\n\xc2\xb0" "C\r\n", "\xc2\xb0" "C"},
    };
    for (auto [contenuto, nota] : casi) {
        Scrivi("Data/n.car", contenuto);
        EXPECT_EQ(LeggiNotaFile(CartellaDati + "n.car"), QString::fromUtf8(nota)) << contenuto;
    }
    EXPECT_EQ(LeggiNotaFile(CartellaDati + "manca.car"), "");
}

TEST_F(Archivio, ElencoFiltratoPerPrefissoLetterale)
{
    // Only regular files ending in ".car", in any case, are listed: "BR_note.txt" and the folder
    // "BRdir.car" are left out. The order ignores case, so "B[1]" sorts before "BRANDA" because
    // '[' comes before 'r'.
    for (const char* n : {"BRANDA_SEDAN___55__.car", "bravo_X.car", "OTHER_Y.car", "BR_note.txt",
                          "B[1]_Z.car", "Brz.CAR"})
        Scrivi(QStringLiteral("Data/") + n, "x");
    QDir(dir.path()).mkpath("Data/BRdir.car");
    EXPECT_EQ(ElencaArchivio(), QStringList({"B[1]_Z.car", "BRANDA_SEDAN___55__.car", "bravo_X.car",
                                             "Brz.CAR", "OTHER_Y.car"}));
    // The prefix is compared without regard to case, so "br" matches "BRANDA", "bravo" and "Brz".
    EXPECT_EQ(ElencaArchivio("br"), QStringList({"BRANDA_SEDAN___55__.car", "bravo_X.car", "Brz.CAR"}));
    // A pattern character is a plain character of the prefix.
    EXPECT_EQ(ElencaArchivio("B*"), QStringList());
    EXPECT_EQ(ElencaArchivio("B["), QStringList({"B[1]_Z.car"}));
    EXPECT_EQ(ElencaArchivio("?"), QStringList());
}

TEST_F(Archivio, IdConfigurazione)
{
    struct Caso {
        QByteArray contenuto;
        bool trovato;
        int id;
    };
    // A line that starts with the hexadecimal text "4201646E" (the first four bytes Template
    // writes) gives its byte 57 as the id. Bytes past the end of the line, or a line that cannot
    // be read as hex, give 0. When no line matches, the id becomes -1 and the result is false.
    const Caso casi[] = {
        {Template(7), true, 7},
        {Template(200, 40), true, 0},                 // short frame: missing bytes count as 0
        {Template(5) + Template(9), true, 5},         // the first line decides
        {"[NOTE]\r\n4201646e00\r\n", false, -1},      // case-sensitive start
        {"[BLK_6]\r\n4201646EZZ\r\n", true, 0},       // not hexadecimal: no bytes
        {"[NOTE] 4201646E07\r\n", false, -1},         // only at the start of a line
        {"[NOTE] 4201646E07\r\n" + Template(8), true, 8},
        {"[BLK_6]\n4201646EZZ", true, 0},             // a bare LF, no end of line
        {"[INFO]\r\nnothing\r\n", false, -1},
        {"", false, -1},
    };
    for (const Caso& c : casi) {
        Scrivi("lng/t.xar", c.contenuto);
        // 123 is never a valid result, so every call must overwrite it.
        int32_t id = 123;
        EXPECT_EQ(LeggiIdConfigurazione(CartellaBase + "/lng/t.xar", id), c.trovato) << c.contenuto.left(60).data();
        EXPECT_EQ(id, c.id) << c.contenuto.left(60).data();
    }
    int32_t id = 5;
    EXPECT_FALSE(LeggiIdConfigurazione(CartellaBase + "/lng/manca.xar", id));
    EXPECT_EQ(id, -1);
}

// Only names ending in lower-case ".xar" are listed, so "04_d.XAR" and "diz2.txt" are left out. In
// the order the tests expect, upper case comes first ("02_B" before "02_b"). A file with no frame
// line is still listed, with id -1.
TEST_F(Archivio, ElencoTemplateInUnSoloOrdine)
{
    Scrivi("lng/03_c.xar", Template(3));
    Scrivi("lng/01_a.xar", Template(1));
    Scrivi("lng/02_B.xar", "no id\r\n");
    Scrivi("lng/02_b.xar", Template(2));
    Scrivi("lng/04_d.XAR", Template(4));
    Scrivi("lng/diz2.txt", "x");
    const auto elenco = ElencaConfigurazioniSistema();
    ASSERT_EQ(elenco.size(), 4u);
    const char* nomi[] = {"01_a", "02_B", "02_b", "03_c"};
    const int id[] = {1, -1, 2, 3};
    for (size_t i = 0; i < elenco.size(); ++i) {
        EXPECT_EQ(elenco[i].nome, nomi[i]);
        EXPECT_EQ(elenco[i].percorso, CartellaBase + "/lng/" + nomi[i] + ".xar");
        EXPECT_EQ(PercorsoConfigurazioneSistema(elenco[i].nome), elenco[i].percorso);
        EXPECT_EQ(elenco[i].id, id[i]);
    }
    // The result is a position in the list, not an id. Id 3 sits at index 3 because "02_B" (id -1)
    // takes index 1.
    EXPECT_EQ(IndiceConfigurazionePerId(elenco, 3), 3);
    EXPECT_EQ(IndiceConfigurazionePerId(elenco, 9), -1);

    // The ECU's template: by the id of message 15 field 47, none before the
    // configuration has been read.
    Messaggi.clear();
    EXPECT_EQ(IndiceConfigurazioneEcu(elenco), -1);
    // Message 15 needs at least 48 values so that field 47 exists.
    Messaggi.assign(16, Messaggio{});
    Messaggi[15].Valore.assign(48, 0);
    // ECU id 2 gives index 2, id 1 gives index 0, and an id that no template carries gives -1.
    for (auto [idEcu, indice] : {std::pair{2, 2}, {1, 0}, {9, -1}}) {
        Messaggi[15].Valore[47] = idEcu;
        EXPECT_EQ(IndiceConfigurazioneEcu(elenco), indice) << idEcu;
    }
}

TEST(EstensioneDelFiltro, SoloAUnNomeSenzaEstensione)
{
    // The extension is taken from the filter's parentheses and added only when the file name has
    // none. A dot in a folder name does not count, "*.*" adds nothing, and an empty path stays
    // empty.
    const struct {
        const char *percorso, *filtro, *atteso;
    } casi[] = {
        {"/d/giro", "View Files  (*.vfl)", "/d/giro.vfl"},
        {"/d/giro.vfl", "View Files  (*.vfl)", "/d/giro.vfl"},
        {"/d/giro.old", "View Files  (*.vfl)", "/d/giro.old"},
        {"/d.x/giro", "Mod Files (*.txt)", "/d.x/giro.txt"},
        {"/d/giro", "All Files  (*.*)", "/d/giro"},
        {"", "View Files  (*.vfl)", ""},
    };
    for (const auto& c : casi)
        EXPECT_EQ(ConEstensioneDelFiltro(QString::fromLatin1(c.percorso), QString::fromLatin1(c.filtro)),
                  QString::fromLatin1(c.atteso))
            << c.percorso << " " << c.filtro;
}

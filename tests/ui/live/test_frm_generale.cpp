// The general page: state list, captions, buttons and keys, on a real page
// with real clicks and key events.
#include "test_frm_generale_supporto.h"

#include "ui/shell/AnteprimaTasti.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

// What a row shows: visibility, picture and label text.
enum Immagine { On, Off, Pred, Propria, Qualsiasi };
// Expected state of one row; Qualsiasi skips the picture check and a null text skips the text
// check.
struct Atteso {
    int riga;
    bool visibile;
    Immagine immagine = Qualsiasi;
    QString testo = {};
};
// A named case: the setup applied after Base and the rows it checks.
struct Caso {
    const char* nome;
    std::function<void()> imposta;
    std::vector<Atteso> attesi;
};

// Fixture that creates the page and records each row's own picture, so Propria can be told apart
// from the shared on, off and default pictures.
class StatoEcuProva : public GeneraleProva {
protected:
    void SetUp() override
    {
        GeneraleProva::SetUp();
        CreaPagina();
        for (int r = 0; r < RigheStato; ++r)
            proprie[r] = pagina->Img[r]->pixmap().cacheKey();
    }
    // Everything clear, the ECU answering.
    void Base()
    {
        // Clears the fields the rows read, with the ECU answering live values, so each case
        // changes only what it needs.
        StatoComunicazione = 0;
        FlagRicercaEcu = 0;
        StatoEcu = 1;
        FonteValoriLive = FonteLive::Ecu;
        for (int c : {37, 44})
            M(MsgLive, c, 0);
        for (int c : {1, 2, 9})
            M(MsgStato, c, 0);
        M(MsgConfigurazione, 49, 0);
        M(MsgObd, 0, 0);
        M(MsgStrategia, 5, 0);
        for (int m : {7, 8, 9, 13})
            Abilitazione(m, 0);
        MatSoglie[15] = 0;
    }
    // Sets the second-to-last value of message msg; the message needs at least two values.
    static void Abilitazione(int msg, int32_t v)
    {
        auto& valori = Messaggi[static_cast<size_t>(msg)].Valore;
        valori[valori.size() - 2] = v;
    }
    // Maps an expected picture to a pixmap cache key; Propria and anything else give the row's own
    // picture.
    qint64 Chiave(Immagine i, int riga) const
    {
        switch (i) {
        case On: return pagina->ImgOn->pixmap().cacheKey();
        case Off: return pagina->ImgOff->pixmap().cacheKey();
        case Pred: return pagina->ImgPred->pixmap().cacheKey();
        default: return proprie[riga];
        }
    }
    static QString T(int n) { return TestoProva("EN", n); }
    // An entry of the program's common texts.
    static QString S(int n) { return Lingue.TestoSezione(MarcatoreTesti, n); }

    std::array<qint64, RigheStato> proprie{};
};

} // namespace

TEST_F(StatoEcuProva, UnaTabellaDiCasiSulleRighe)
{
    // As the cases show, field 37 bit 0x1 is the key and 0x2 the first valve; MsgStato field 2
    // bits 0x1, 0x4, 0x8, 0x10 and 0x20 drive the ECU, OBD, adaptive, lambda and dynamic-map rows;
    // MatSoglie[15] 0x10 or 0x20 shows minimum power, 0x40 maximum and 0x80 contribution; field 44
    // bit 0x40 lights contribution and 0x20 gas temperature low.
    const std::vector<Caso> casi{
        // The last reading is still in memory: no lamp of the engine shows
        // it, the fuel in use included; the rows of the configuration go on.
        // The rows of the car's state name themselves without a state: not
        // "off", "closed", "on petrol" nor a changeover in progress.
        {"ECU not answering, the configuration rows go on",
         [] { StatoEcu = 0; FonteValoriLive = FonteLive::Nessuna; M(MsgLive, 37, 0x7); M(MsgStato, 1, 3);
              M(MsgStato, 2, 0x1); },
         {{RigaCom, true, Off, T(1)}, {RigaKey, true, Off, S(VoceQuadroSenzaLettura)},
          {RigaEv1, true, Off, S(VoceRiduttoreSenzaLettura)}, {RigaEv2, true, Off, S(VoceSerbatoioSenzaLettura)},
          {RigaAlim, true, Off, S(VoceAlimentazioneSenzaLettura)},
          {RigaEcu, true, Off, S(VoceCommutazioneSenzaLettura)}}},
        {"ECU answering but no live block in this connection",
         [] { FonteValoriLive = FonteLive::Nessuna; M(MsgLive, 37, 0x61); M(MsgStato, 2, 0x4); M(MsgObd, 0, 1);
              MatSoglie[15] = 0x60; },
         {{RigaCom, true, Off, T(1)}, {RigaKey, true, Off, S(VoceQuadroSenzaLettura)},
          {RigaAlim, true, Off, S(VoceAlimentazioneSenzaLettura)},
          // OBD on in the ECU, its link neither running nor idle for all anyone reads.
          {RigaStatoObd, true, Off, S(VoceObdSenzaLettura)},
          {RigaMaxPwr, true, Off}, {RigaMinPwr, true, Off}}},
        {"a trace played back: the engine's rows follow it, no ECU connected",
         [] { StatoEcu = 0; FonteValoriLive = FonteLive::Traccia; M(MsgLive, 37, 0x7); },
         {{RigaCom, true, Off, T(1)}, {RigaKey, true, On, T(4)}, {RigaEv1, true, On, T(8)}}},
        // Row 1 says "not connected" only while no ECU is connected: a
        // connected ECU whose reading is not fresh (a box or a long
        // operation holds the cycle) is said as such.
        {"ECU connected, its reading not fresh", [] { StatoComunicazione = 2; FonteValoriLive = FonteLive::Nessuna; },
         {{RigaCom, true, Off, S(VoceCentralinaSenzaLettura)}, {RigaKey, true, Off, S(VoceQuadroSenzaLettura)}}},
        {"calibrating, its reading not fresh", [] { StatoComunicazione = 7; FonteValoriLive = FonteLive::Nessuna; },
         {{RigaCom, true, Off, S(VoceCentralinaSenzaLettura)}}},
        {"offline", [] { StatoComunicazione = 4; FonteValoriLive = FonteLive::Nessuna; }, {{RigaCom, true, Off, T(1)}}},
        {"connected, the last exchange unanswered",
         [] { StatoComunicazione = 2; StatoEcu = 0; FonteValoriLive = FonteLive::Nessuna; },
         {{RigaCom, true, Off, T(1)}}},
        {"connected, a search due", [] { StatoComunicazione = 2; FlagRicercaEcu = 1; FonteValoriLive = FonteLive::Nessuna; },
         {{RigaCom, true, Off, T(1)}}},
        {"connected and fresh", [] { StatoComunicazione = 2; }, {{RigaCom, true, On, T(2)}}},
        {"ECU answering, all clear",
         [] {},
         {{RigaCom, true, On, T(2)}, {RigaKey, true, Off, T(3)}, {RigaEv1, true, Off, T(7)},
          {RigaEv2, true, Off, T(5)}, {RigaAlim, true, Off, T(9)}, {RigaEcu, true, Off, T(12)},
          {RigaEmuLambda, false}, {RigaStatoObd, false}, {RigaAdatta, false}, {RigaComp, false},
          {RigaMaxPwr, false}, {RigaMinPwr, false}, {RigaContrib, false}, {RigaTempDown, false}}},
        {"valves one at a time", [] { M(MsgLive, 37, 0x2); },
         {{RigaKey, true, Off, T(3)}, {RigaEv1, true, On, T(8)}, {RigaEv2, true, Off, T(5)}}},
        {"ECU state bit", [] { M(MsgStato, 2, 0x1); }, {{RigaEcu, true, On, T(11)}}},
        {"lambda emulation", [] { M(MsgStato, 2, 0x10); },
         {{RigaEmuLambda, true, Propria, T(13)}, {RigaStatoObd, false}}},
        {"OBD on, key off, ECUs found", [] { M(MsgStato, 2, 0x4); M(MsgObd, 0, 2); },
         {{RigaStatoObd, true, Pred, T(24)}}},
        {"OBD on, key on, no ECU found", [] { M(MsgStato, 2, 0x4); M(MsgLive, 37, 0x1); },
         {{RigaStatoObd, true, Pred, T(24)}}},
        {"OBD running", [] { M(MsgStato, 2, 0x4); M(MsgLive, 37, 0x1); M(MsgObd, 0, 1); },
         {{RigaStatoObd, true, On, T(14)}}},
        {"adaptive table with dynamic map", [] { M(MsgStato, 2, 0x28); },
         {{RigaAdatta, true, Propria, VoceObdProva("EN", 36)}}},
        {"adaptive table, dynamic map, m3[49] bit 0", [] { M(MsgStato, 2, 0x28); M(MsgConfigurazione, 49, 0x1); },
         {{RigaAdatta, true, Propria, VoceObdProva("EN", 34)}}},
        {"adaptive table with OBD", [] { M(MsgStato, 2, 0xC); },
         {{RigaAdatta, true, Propria, VoceObdProva("EN", 36)}}},
        {"adaptive table alone", [] { M(MsgStato, 2, 0x8); },
         {{RigaAdatta, true, Propria, VoceObdProva("EN", 34)}}},
        {"compensation enable 2 everywhere", [] { for (int m : {7, 8, 9, 13}) Abilitazione(m, 2); },
         {{RigaComp, false}}},
        {"compensation enabled in one table", [] { Abilitazione(9, 1); },
         {{RigaComp, true, Propria, T(16)}}},
        {"minimum power &H10", [] { MatSoglie[15] = 0x10; },
         {{RigaMaxPwr, false}, {RigaMinPwr, true, Off, T(27)}, {RigaContrib, false}}},
        {"minimum power &H20, active", [] { MatSoglie[15] = 0x20; M(MsgLive, 37, 0x40); },
         {{RigaMaxPwr, false}, {RigaMinPwr, true, On, T(27)}, {RigaContrib, false}}},
        {"maximum power, active", [] { MatSoglie[15] = 0x40; M(MsgLive, 37, 0x20); },
         {{RigaMaxPwr, true, On, T(28)}, {RigaMinPwr, false}, {RigaContrib, false}}},
        {"contribution, active", [] { MatSoglie[15] = 0x80; M(MsgLive, 44, 0x40); },
         {{RigaMaxPwr, false}, {RigaMinPwr, false}, {RigaContrib, true, On, T(29)}}},
        {"gas temperature low without the function", [] { M(MsgLive, 44, 0x20); }, {{RigaTempDown, false}}},
        {"gas temperature low", [] { M(MsgLive, 44, 0x20); M(MsgStrategia, 5, 0x2); },
         {{RigaTempDown, true, Propria, T(30)}}},
    };
    // Each case starts from Base, applies its setup, refreshes once and checks only the rows it
    // lists.
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Base();
        c.imposta();
        pagina->AggiornaStatoEcu();
        for (const Atteso& a : c.attesi) {
            SCOPED_TRACE(a.riga);
            // A row counts as visible only when both its picture and its label are not hidden.
            EXPECT_EQ(!pagina->Img[a.riga]->isHidden(), a.visibile);
            EXPECT_EQ(!pagina->Lbl[a.riga]->isHidden(), a.visibile);
            if (a.immagine != Qualsiasi) {
                EXPECT_EQ(pagina->Img[a.riga]->pixmap().cacheKey(), Chiave(a.immagine, a.riga));
            }
            if (!a.testo.isNull()) {
                EXPECT_EQ(pagina->Lbl[a.riga]->text(), a.testo);
            }
        }
    }
}

TEST_F(StatoEcuProva, ImmagineAssegnataSoloQuandoCambia)
{
    Base();
    pagina->AggiornaStatoEcu();
    const int dopoPrimo = pagina->AssegnazioniImmagini;
    EXPECT_GT(dopoPrimo, 0);
    pagina->AggiornaStatoEcu();
    EXPECT_EQ(pagina->AssegnazioniImmagini, dopoPrimo);
    M(MsgLive, 37, 0x1); // key on: one row changes picture
    pagina->AggiornaStatoEcu();
    // Key on changes exactly one row's picture, adding one assignment.
    EXPECT_EQ(pagina->AssegnazioniImmagini, dopoPrimo + 1);
    // A hidden strategy row keeps its picture whatever the bit says.
    MatSoglie[15] = 0x40;
    pagina->AggiornaStatoEcu();
    const qint64 chiave = pagina->Img[RigaMaxPwr]->pixmap().cacheKey();
    // The maximum-power row is hidden again while bit 0x20 says active, yet it keeps the picture
    // it had.
    MatSoglie[15] = 0;
    M(MsgLive, 37, 0x21);
    pagina->AggiornaStatoEcu();
    EXPECT_TRUE(pagina->Img[RigaMaxPwr]->isHidden());
    EXPECT_EQ(pagina->Img[RigaMaxPwr]->pixmap().cacheKey(), chiave);
}

// Under the errors or service pop-up the page is disabled yet refreshed: its
// lamps show the live state in their own colours, not greyed out.
TEST_F(StatoEcuProva, LampadeColorateAncheAPaginaDisabilitata)
{
    Base();
    M(MsgLive, 37, 0x1);
    pagina->AggiornaStatoEcu();
    QLabel* connessa = pagina->Img[RigaCom];
    ASSERT_EQ(connessa->pixmap().cacheKey(), pagina->ImgOn->pixmap().cacheKey());
    ASSERT_GT(connessa->width(), 0);
    // The lit connection lamp is grabbed while the page is enabled, then compared with a grab of
    // the disabled page.
    const QImage abilitata = connessa->grab().toImage();
    pagina->setEnabled(false);
    // For both rows, the enabled and disabled grabs must match pixel for pixel.
    for (int r : {RigaCom, RigaKey}) {
        SCOPED_TRACE(r);
        pagina->setEnabled(true);
        const QImage prima = pagina->Img[r]->grab().toImage();
        pagina->setEnabled(false);
        EXPECT_EQ(pagina->Img[r]->grab().toImage(), prima);
    }
    const QImage disabilitata = connessa->grab().toImage();
    EXPECT_EQ(disabilitata, abilitata);
    // The lit lamp's centre keeps its colour.
    const QColor centro = disabilitata.pixelColor(disabilitata.width() / 2, disabilitata.height() / 2);
    // A saturation above 60 shows the lamp kept its colour rather than going grey.
    EXPECT_GT(centro.hsvSaturation(), 60) << qPrintable(centro.name());
    pagina->setEnabled(true);
}

TEST_F(StatoEcuProva, ColoriDeiDuePulsanti)
{
    Base();
    EXPECT_EQ(pagina->ColoreSfondo(pagina->CmdErrori), ColoreFacciaPulsante);
    EXPECT_EQ(pagina->ColoreSfondo(pagina->CmdTimer), ColoreVerdeBGR);

    struct Passo {
        int32_t intervallo;
        uint32_t timer;
    };
    // Traced: the initial green stays at -5, 0 gives the face colour, -5 leaves it, 1 gives green
    // again and 0 the face colour; so a positive interval greens, zero clears and a negative one
    // leaves the colour.
    for (const Passo& p : {Passo{-5, ColoreVerdeBGR}, Passo{0, ColoreFacciaPulsante}, Passo{-5, ColoreFacciaPulsante},
                           Passo{1, ColoreVerdeBGR}, Passo{0, ColoreFacciaPulsante}}) {
        M(MsgStato, 9, p.intervallo);
        pagina->AggiornaStatoEcu();
        EXPECT_EQ(pagina->ColoreSfondo(pagina->CmdTimer), p.timer) << p.intervallo;
    }
    // Back at the face colour, the button uses the application palette's default colour.
    EXPECT_EQ(pagina->CmdTimer->palette().color(QPalette::Button),
              QApplication::palette(pagina->CmdTimer).color(QPalette::Button));

    M(MsgLive, 37, 0x10);
    pagina->AggiornaStatoEcu();
    EXPECT_EQ(pagina->ColoreSfondo(pagina->CmdErrori), ColoreRossoBGR);
    // ColoreRossoBGR paints as pure red in the Qt palette.
    EXPECT_EQ(pagina->CmdErrori->palette().color(QPalette::Button), QColor(255, 0, 0));
    M(MsgLive, 37, 0);
    pagina->AggiornaStatoEcu();
    EXPECT_EQ(pagina->ColoreSfondo(pagina->CmdErrori), ColoreFacciaPulsante);
    // Any other colour is left alone, error or not.
    pagina->ImpostaColoreSfondo(pagina->CmdErrori, 0xFF00FF);
    for (int32_t f : {0x10, 0}) {
        M(MsgLive, 37, f);
        pagina->AggiornaStatoEcu();
        EXPECT_EQ(pagina->ColoreSfondo(pagina->CmdErrori), 0xFF00FFu);
    }
}

TEST_F(StatoEcuProva, TabellaCortaNonFermaLaPagina)
{
    // A table without the values leaves their rows and the bars as they were.
    Messaggi.resize(2);
    Messaggi[MsgLive].Valore.resize(10);
    StatoEcu = 1;
    FonteValoriLive = FonteLive::Ecu;
    const QString prima = pagina->Lbl[RigaKey]->text();
    pagina->AggiornaStatoEcu();
    pagina->VisualizzazioneBarreTempoInj();
    EXPECT_EQ(pagina->Lbl[RigaCom]->text(), TestoProva("EN", 2));
    EXPECT_EQ(pagina->Lbl[RigaKey]->text(), prima);
    // With no messages at all, both refreshes and the resize must simply return.
    Messaggi.clear();
    pagina->AggiornaStatoEcu();
    pagina->VisualizzazioneBarreTempoInj();
    pagina->Form_Resize();
}

TEST_F(GeneraleProva, DidascalieEListaTipoBarre)
{
    CreaPagina();
    EXPECT_EQ(pagina->objectName(), QStringLiteral("FrmGenerale"));
    auto* lista = pagina->CmbSelzTipoBarre;
    ASSERT_EQ(lista->count(), 4);
    // Items in the order 20, 21, 23, 22 of the texts, not in numeric order.
    const QStringList attese{TestoProva("EN", 20), TestoProva("EN", 21), TestoProva("EN", 23), TestoProva("EN", 22)};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(lista->itemText(i), attese[i]);
    EXPECT_EQ(lista->currentIndex(), 2); // the load selects item 2
    EXPECT_EQ(pagina->Lbl[RigaAdatta]->text(), TestoProva("EN", 15));
    EXPECT_EQ(pagina->LblErrori->text(), TestoProva("EN", 25));

    // A language change keeps the chosen type and translates every caption.
    lista->setCurrentIndex(3);
    // Language 1 is the one whose texts the test calls IT.
    CambiaLingua(1);
    pagina->CaricaLingua_Gen();
    EXPECT_EQ(lista->count(), 4);
    EXPECT_EQ(lista->currentIndex(), 3);
    EXPECT_EQ(lista->itemText(2), TestoProva("IT", 23));
    EXPECT_EQ(pagina->Lbl[RigaMinPwr]->text(), TestoProva("IT", 27));
    EXPECT_EQ(pagina->Lbl[RigaMaxPwr]->text(), TestoProva("IT", 28));
    EXPECT_EQ(pagina->Lbl[RigaContrib]->text(), TestoProva("IT", 29));
    EXPECT_EQ(pagina->LblTimer->text(), TestoProva("IT", 26));
    // The status bar reads them by name.
    const auto* contributo = principale->findChild<QWidget*>(QStringLiteral("FrmGenerale"))
                                 ->findChild<QObject*>(QStringLiteral("LblContrib"));
    ASSERT_TRUE(contributo);
    EXPECT_EQ(contributo->property("text").toString(), TestoProva("IT", 29));
    // The OBD row reads the OBD page's list once that page is there.
    Pagine.FrmObd_VoceCmbAbilObd = [](int voce) { return QStringLiteral("item %1").arg(voce); };
    M(MsgStato, 2, 0x8);
    pagina->AggiornaStatoEcu();
    EXPECT_EQ(pagina->Lbl[RigaAdatta]->text(), QStringLiteral("item 2"));
}

TEST_F(GeneraleProva, SenzaMarcatoreLaBaseResta)
{
    // Never found: text N is entry N - 1.
    ScriviDizionario(false);
    // Without a marker, row EmuLambda's text 13 is dictionary entry 12 of language 0.
    CreaPagina();
    EXPECT_EQ(pagina->Lbl[RigaEmuLambda]->text(), Lingue.VoceDizionario(0, 12));
    EXPECT_EQ(pagina->Lbl[RigaEmuLambda]->text(), TestoProva("EN", 10));
    // Found once, then missing: the base found stays.
    ScriviDizionario(true);
    pagina->CaricaLingua_Gen();
    EXPECT_EQ(pagina->Lbl[RigaEmuLambda]->text(), TestoProva("EN", 13));
    // Language 1 has no marker, so the row reads entry IndiceMarcatoreGenerale + 13 of language 1,
    // using the marker position found before.
    ScriviDizionario(false, 1);
    pagina->CaricaLingua_Gen();
    EXPECT_EQ(pagina->Lbl[RigaEmuLambda]->text(), Lingue.VoceDizionario(1, IndiceMarcatoreGenerale + 13));
}

TEST_F(GeneraleProva, PulsantiAprono)
{
    CreaPagina();
    // The two clicks ask for tabs 11 and 21, in the order clicked.
    QTest::mouseClick(pagina->CmdErrori, Qt::LeftButton);
    QTest::mouseClick(pagina->CmdTimer, Qt::LeftButton);
    EXPECT_EQ(schede, (std::vector<int>{11, 21}));
    // The visibility hook hides and shows the page.
    ASSERT_TRUE(Pagine.FrmGenerale_Visibile);
    Pagine.FrmGenerale_Visibile(false);
    EXPECT_TRUE(pagina->isHidden());
    Pagine.FrmGenerale_Visibile(true);
    EXPECT_FALSE(pagina->isHidden());
}

TEST_F(GeneraleProva, AccordoDeiTasti)
{
    CreaPagina();
    QWidget* controllo = pagina->CmdErrori;
    controllo->setFocus();
    QApplication::setActiveWindow(principale.get());
    ASSERT_EQ(QApplication::focusWidget(), controllo);
    // Clears the recorded F2 calls, then releases the key on the focused control.
    auto rilascia = [&](Qt::Key k, Qt::KeyboardModifiers m) {
        tastiF2.clear();
        QTest::keyRelease(controllo, k, m);
    };
    const auto tutti = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

    // Other chords: nothing but F2's handler.
    for (auto m : {Qt::ShiftModifier | Qt::ControlModifier, Qt::KeyboardModifiers(Qt::AltModifier)}) {
        CambiaLingua(1);
        rilascia(Qt::Key_X, m);
        EXPECT_EQ(layoutPrincipale, 0);
        EXPECT_EQ(FinestraExpertAperta, 0);
        EXPECT_EQ(pagina->LblErrori->text(), TestoProva("EN", 25));
        ASSERT_FALSE(tastiF2.empty());
        EXPECT_EQ(tastiF2.front().codice, 'X');
        CambiaLingua(0);
    }

    // The three modifiers with another key: layout and captions only.
    CambiaLingua(1);
    // Shift, Ctrl and Alt with A apply the layout once and reload the captions in the new
    // language; the handler still gets the key, with shift state 7.
    rilascia(Qt::Key_A, tutti);
    EXPECT_EQ(layoutPrincipale, 1);
    EXPECT_EQ(FinestraExpertAperta, 0);
    EXPECT_EQ(FinestraDatiLive(), nullptr);
    EXPECT_EQ(pagina->LblErrori->text(), TestoProva("IT", 25));
    EXPECT_EQ(tastiF2.front(), (Tasto{'A', 7}));

    // With X: the raw live-data window too.
    CambiaLingua(0);
    // With X, the layout is applied a second time, the live-data window opens as a visible child
    // of the main window, and the captions reload in language 0.
    rilascia(Qt::Key_X, tutti);
    EXPECT_EQ(layoutPrincipale, 2);
    EXPECT_EQ(FinestraExpertAperta, -1);
    ASSERT_NE(FinestraDatiLive(), nullptr);
    EXPECT_TRUE(FinestraDatiLive()->isVisible());
    EXPECT_EQ(FinestraDatiLive()->parentWidget(), principale.get());
    EXPECT_EQ(pagina->LblErrori->text(), TestoProva("EN", 25));
    EXPECT_EQ(tastiF2.front(), (Tasto{'X', 7}));

    // F2 with any modifiers still reaches its handler.
    QApplication::setActiveWindow(principale.get());
    controllo->setFocus();
    for (auto m : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier), tutti}) {
        rilascia(Qt::Key_F2, m);
        ASSERT_FALSE(tastiF2.empty());
        EXPECT_EQ(tastiF2.front().codice, TastoF2);
    }
}

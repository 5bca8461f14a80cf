/*
 * Guards and performs the switch of the correction map between matrix and line mode, and reads a
 * line-mode map from a configuration file. ConsentiCambioModo is asked first. PassaARetta and
 * PassaAMatrice then hand RichiediOperazione a request code and a lambda. The lambda rebuilds the
 * shared map, table and line model, and fills MatSoglieNuova from MatSoglie with only bit 2 of
 * byte 15 changed. LeggiTemplateRetta checks the file's parameter block before reading the map.
 */
#include "ui/maps/CambioModoMappa.h"

#include "core/Dialoghi.h"
#include "core/Globali.h"
#include "core/Lingue.h"
#include "core/Pagine.h"
#include "core/ValoreCampo.h"
#include "cycle/Richieste.h"
#include "ecu/Assi.h"
#include "ecu/Mappa.h"
#include "ecu/TabellaRetta.h"
#include "files/FileConfigurazione.h"
#include "core/ModGlobFunct.h"
#include "ui/maps/LineaRetta.h"

namespace {
constexpr int VoceMotoreAGas = 16;
constexpr int Gas = 3;
constexpr uint8_t BitRetta = 0x04;
} // namespace

// A missing field reads as 0, so the coarse step of 128 is what it gives then.
int PassoCorrezioneAttuale() { return (ValoreCampo(3, 49).value_or(0) & 2) ? 64 : 128; }

bool ConsentiCambioModo(const QString& domanda)
{
    // A pending request refuses the switch before any message box appears.
    if (RichiestaPendente != 0)
        return false;
    // The key is bit 0 of message 1 field 37. Gas counts when either field 0 or field 1 of message
    // 2 equals 3; missing fields read as 0, which is never gas.
    const bool chiave = (ValoreCampo(1, 37).value_or(0) & 1) != 0;
    if (chiave && (ValoreCampo(2, 0).value_or(0) == Gas || ValoreCampo(2, 1).value_or(0) == Gas)) {
        MostraBox(Lingue.Voce(VoceMotoreAGas), QMessageBox::Ok, QMessageBox::NoIcon, TitoloProgramma());
        return false;
    }
    const QString titolo = Pagine.MDIFrm_Titolo ? Pagine.MDIFrm_Titolo() : TitoloProgramma();
    return MostraBox(domanda, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, titolo) == QMessageBox::Yes;
}

bool PassaARetta()
{
    return RichiediOperazione(RichiestaScriviRettaEParametri, true, [] {
        // The order matters: the table comes from the default model before it is converted into
        // the map, and the line's points are then recomputed from that table so the model matches
        // what the map holds.
        DisponiMatriceModDefault(Retta);
        CalcolaTabellaCorrezioni(TabellaCorrezioni, Retta);
        ConvertiMatriceInTabella(AsseTinj, MappaCorrezione, TabellaCorrezioni, PassoCorrezioneAttuale());
        CalcolaPuntiDaTabellaCorrezioni(TabellaCorrezioni, Retta);
        ControllaScavalcamentoPunti(Retta, ValoreCampo(15, 0).value_or(0) / 1000.0);
        // The line page is drawn now, though it is not yet in front.
        Chiama(Pagine.FrmRetta_PlottaAnimata);
        // Copying MatSoglie first keeps every other byte and bit of the block as they are.
        MatSoglieNuova = MatSoglie;
        MatSoglieNuova[15] = static_cast<uint8_t>(MatSoglieNuova[15] | BitRetta);
    });
}

bool PassaAMatrice(bool rettaNonScritta)
{
    return RichiediOperazione(RichiestaScriviMappaEParametri, true, [rettaNonScritta] {
        // The table as it stands; the model is converted again only for the
        // changes the ECU has not been sent yet, as their write would have:
        // into the table, packed into the map and back.
        if (rettaNonScritta) {
            CalcolaTabellaCorrezioni(TabellaCorrezioni, Retta);
            ImpaccaTabellaInMappa(MappaCorrezione, TabellaCorrezioni);
            EstraiTabellaDaMappa(MappaCorrezione, TabellaCorrezioni);
        }
        ConvertiTabellaInMatrice(AsseTinj, MappaCorrezione, TabellaCorrezioni, PassoCorrezioneAttuale());
        MatSoglieNuova = MatSoglie;
        MatSoglieNuova[15] = static_cast<uint8_t>(MatSoglieNuova[15] & ~BitRetta);
    });
}

EsitoTemplateRetta LeggiTemplateRetta(const QString& path, TipoMappa& mappa, TipoTabellaCorrezioni& tabella)
{
    // An empty path reports no configuration without opening anything.
    if (path.isEmpty())
        return EsitoTemplateRetta::NessunaConfigurazione;
    SezioniConfigurazione sezioni;
    if (!LeggiSezioniConfigurazione(path, sezioni))
        return EsitoTemplateRetta::FileNonLeggibile;
    const QString blocco = sezioni.Linea(QStringLiteral("[BLK_5]"));
    if (blocco.isEmpty() || !ControllaLineaSezione(QStringLiteral("[BLK_5]"), blocco))
        return EsitoTemplateRetta::FileNonLeggibile;
    // The reply frame: 42 01, length, command, status, then the 16 bytes.
    const QByteArray byte = HexInStringa(blocco);
    constexpr int Intestazione = 5;
    if (byte.size() < Intestazione + ByteMatSoglie)
        return EsitoTemplateRetta::FileNonLeggibile;
    if ((static_cast<uint8_t>(byte.at(Intestazione + 15)) & BitRetta) == 0)
        return EsitoTemplateRetta::NonInModoRetta;
    // The map is read into copies, so a failed read leaves the caller's map and table untouched.
    TipoMappa m = mappa;
    TipoTabellaCorrezioni t = tabella;
    if (!LeggiMappaDaFile(path, m, t))
        return EsitoTemplateRetta::FileNonLeggibile;
    mappa = m;
    tabella = t;
    return EsitoTemplateRetta::Letto;
}

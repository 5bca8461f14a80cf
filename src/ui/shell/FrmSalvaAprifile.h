#pragma once
// The vehicle archive dialog: saves under a name built from the vehicle's
// fields, or opens an archive file chosen by manufacturer. Modal, created
// afresh at each opening; its results are the globals of files/Archivio.h.
#include "ui/shell/DialogoModale.h"

#include <QValidator>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Accepts only texts whose every character may stand in an archive name, so
// neither typing nor pasting can insert a separator.
class ValidatoreCampoVeicolo : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

class FrmSalvaAprifile : public DialogoModale {
    Q_OBJECT
public:
    explicit FrmSalvaAprifile(QWidget* owner = nullptr);

private:
    void Carica();
    void ApplicaColori(const QColor& sfondo);
    void RiempiLista(const QString& prefisso);
    void FiltroCambiato(const QString& testo);
    void FileSelezionato();
    void AggiornaOk();
    void CmdOk_Click();
    void CmdCancelFile_Click();
    void CmdCerca_Click();
    QString Testo(int j) const;

    bool salvataggio = false;
    bool riempimentoCampi = false; // fields being filled from a file name

    QGroupBox* FrmConfigVeicolo = nullptr;
    QGroupBox* FrmArchivio = nullptr;
    QComboBox* CmbCostruttori = nullptr;
    QLineEdit* TxtCostrut = nullptr;
    QLineEdit* TxtModello = nullptr;
    QLineEdit* TxtTarga = nullptr;
    QLineEdit* TxtCil = nullptr;
    QLineEdit* TxtPotenza = nullptr;
    QLineEdit* TxtId = nullptr;
    QLineEdit* TxtNUgelli = nullptr;
    QPlainTextEdit* TxtNote = nullptr;
    QLabel* LblCostruttore = nullptr;
    QLabel* LblCostruttore2 = nullptr;
    QLabel* LblModello = nullptr;
    QLabel* LblTarga = nullptr;
    QLabel* LblCil = nullptr;
    QLabel* LblPotenza = nullptr;
    QLabel* LblId = nullptr;
    QLabel* LblNote = nullptr;
    QLabel* LblNUgelli = nullptr;
    QLabel* LblStar[4] = {};
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdCancel = nullptr;
    QComboBox* CmbCostr2 = nullptr;
    QListWidget* LstFile = nullptr;
    QPushButton* CmdCerca = nullptr;
    QPushButton* CmdCancelFile = nullptr;
};

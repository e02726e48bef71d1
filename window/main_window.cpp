// SPDX-FileCopyrightText: 2026 Termika contributors
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "frm_termika.h"

#include "caption_controls.h"
#include "command_button.h"
#include "data_file.h"
#include "dialog_font.h"
#include "dialogs.h"
#include "event.h"
#include "file_replacement.h"
#include "list_box.h"
#include "option_array.h"
#include "recovery_copy.h"
#include "runtime_error.h"
#include "text_box.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QRadioButton>

namespace {

// Positions and sizes are laid out in twips; 15 twips are one logical pixel.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// What a failed save means for the user and what to do about it, by the
// numbers the file layer raises. The window stays after the message, so
// every hint ends in ending the program again.
QString saveFailureHint(int number)
{
    switch (number) {
    case rt::err::FileNotFound:
        return QStringLiteral("Der Ordner der Datei begriffe.txt ist nicht mehr vorhanden. Legen Sie ihn wieder an "
                              "und beenden Sie das Programm erneut.");
    case rt::err::PathNotFound:
        return QStringLiteral("Der Pfad zur Datei begriffe.txt führt nicht in einen Ordner. Prüfen Sie den Pfad "
                              "und beenden Sie das Programm erneut.");
    case rt::err::DeviceIoError:
        return QStringLiteral("Beim Schreiben auf den Datenträger ist ein Ein-/Ausgabefehler aufgetreten. Prüfen Sie "
                              "den Datenträger und beenden Sie das Programm erneut.");
    case rt::err::DiskFull:
        return QStringLiteral("Der Datenträger ist voll. Schaffen Sie Platz und beenden Sie das Programm erneut.");
    case rt::err::PermissionDenied:
        return QStringLiteral("Die Datei begriffe.txt oder ihr Ordner ist schreibgeschützt, oder Ihnen fehlt das "
                              "Schreibrecht. Heben Sie den Schreibschutz auf und beenden Sie das Programm erneut.");
    case rt::err::DiskNotReady:
        return QStringLiteral("Der Datenträger ist nicht bereit. Legen Sie ihn ein oder schließen Sie ihn an und "
                              "beenden Sie das Programm erneut.");
    case rt::err::PathFileAccessError:
        return QStringLiteral("Auf begriffe.txt kann nicht als Datei zugegriffen werden, etwa weil ein Ordner so "
                              "heißt. Benennen Sie ihn um und beenden Sie das Programm erneut.");
    default:
        return QStringLiteral("Die Ursache ist unbekannt. Prüfen Sie den Datenträger und beenden Sie das Programm "
                              "erneut.");
    }
}

// What the start found of a save in place that was cut short, when the
// user must know of it: the file as it was left, with where its old
// contents lie. Empty when there is nothing to tell.
QString cutRewriteMessage(const rt::CutRewrite &cut)
{
    const QString where =
        QStringLiteral("\r\nIhr Inhalt von vor dem Speichern liegt in ") + cut.oldContents + QLatin1Char('.');
    switch (cut.found) {
    case rt::CutRewrite::Found::Changed:
        return QStringLiteral("Ein Speichern von begriffe.txt wurde abgebrochen. Die Datei enthält jetzt Daten, die "
                              "nicht von diesem Speichern stammen; Termika lässt sie, wie sie ist.")
               + where;
    case rt::CutRewrite::Found::Unsettled:
        return QStringLiteral("Ein Speichern von begriffe.txt wurde abgebrochen, und Termika konnte den Inhalt von "
                              "vor dem Speichern nicht zurückschreiben. Die Datei kann beschädigt sein.")
               + where;
    case rt::CutRewrite::Found::Nothing:
    case rt::CutRewrite::Found::Finished:
    case rt::CutRewrite::Found::Undone:
        break;
    }
    return QString();
}

// Why a save does not go through the link that begriffe.txt has become.
QString refusedLinkText(bool foreign, const QString &target)
{
    return QStringLiteral("Die Datei begriffe.txt ist jetzt ein Verweis auf %1").arg(target)
           + (foreign ? QStringLiteral(", den ein anderer Benutzer in diesem Ordner angelegt hat, in den auch andere "
                                       "schreiben dürfen; Termika schreibt nicht hindurch.")
                      : QStringLiteral(", eine Datei, die es nicht gibt. In einem Ordner, in den auch andere schreiben "
                                       "dürfen, legt Termika über einen Verweis keine Datei an."))
           + QStringLiteral("\r\nDie Änderungen bleiben im Fenster. Entfernen Sie den Verweis und beenden Sie das "
                            "Programm erneut.");
}

} // namespace

frmTermika::frmTermika(QWidget *parent)
    : rt::Form(parent)
{
    createControls();
    connectEvents();
}

void frmTermika::createControls()
{
    setFixedSize(twips(0, 0, 8235, 6090).size());
    setWindowTitle(QStringLiteral("Form1"));
    // The window and the list have no font of their own: they show the
    // default window font, the small one. Every other control is larger.
    const QFont large = rt::dialogFont(12);

    lblBegriff = new rt::Label(this);
    lblBegriff->setGeometry(twips(120, 360, 1935, 375));
    txtBegriff = new rt::TextBox(this);
    txtBegriff->setGeometry(twips(3240, 360, 3495, 420));
    lblErklaerung = new rt::Label(this);
    lblErklaerung->setGeometry(twips(120, 960, 1815, 375));
    txtErklaerung = new rt::TextBox(this);
    txtErklaerung->setGeometry(twips(3240, 960, 3495, 420));
    lblBegriffe = new rt::Label(this);
    lblBegriffe->setGeometry(twips(120, 1800, 2055, 375));
    lstBegriffe = new rt::ListBox(this);
    lstBegriffe->setGeometry(twips(3240, 1800, 1695, 2010));
    // The options lie inside the frame's rectangle and are drawn above it,
    // but belong to the window, not to the frame.
    fraAuswahl = new rt::Frame(this);
    fraAuswahl->setGeometry(twips(2640, 4560, 2535, 1455));
    optAuswahl = new rt::OptionArray(this, 3);
    for (int i = 0; i < optAuswahl->count(); ++i)
        optAuswahl->button(i)->setGeometry(twips(2880, 4920 + 360 * i, 2175, 255));
    cmdAbbrechen = new rt::CommandButton(this);
    cmdAbbrechen->setGeometry(twips(120, 5280, 2055, 735));
    cmdEnde = new rt::CommandButton(this);
    cmdEnde->setGeometry(twips(6000, 5280, 2175, 735));

    for (rt::Label *label : {lblBegriff, lblErklaerung, lblBegriffe}) {
        label->setFont(large);
        label->setCaption(QStringLiteral("Label1"));
    }
    for (QWidget *control :
         std::initializer_list<QWidget *>{txtBegriff, txtErklaerung, fraAuswahl, cmdAbbrechen, cmdEnde})
        control->setFont(large);
    for (int i = 0; i < optAuswahl->count(); ++i) {
        optAuswahl->button(i)->setFont(large);
        optAuswahl->setCaption(i, QStringLiteral("Option1"));
        optAuswahl->button(i)->raise();
    }
    fraAuswahl->setCaption(QStringLiteral("Frame1"));
    cmdAbbrechen->setCaption(QStringLiteral("Command1"));
    cmdEnde->setCaption(QStringLiteral("Command2"));

    // The labels have no access key; they only name their controls.
    lblBegriff->setBuddy(txtBegriff);
    lblErklaerung->setBuddy(txtErklaerung);
    lblBegriffe->setBuddy(lstBegriffe);
    txtBegriff->setAccessibleName(QStringLiteral("Begriff"));
    txtErklaerung->setAccessibleName(QStringLiteral("Erklärung"));
    lstBegriffe->setAccessibleName(QStringLiteral("Begriffe"));

    // The boxes and the list show the table's fields, padded to their width.
    // What is typed becomes at once what the file will hold, so that the box
    // and the list show what the next start reads back.
    for (rt::TextBox *box : {txtBegriff, txtErklaerung}) {
        box->setPadded(true);
        box->setCharacterRule(asTheFileHoldsIt);
    }
    lstBegriffe->setPadded(true);

    // Tab order follows the TabIndex of the controls that can take the focus.
    QWidget *const tabOrder[] = {cmdAbbrechen, cmdEnde,       optAuswahl->button(1), optAuswahl->button(2),
                                 txtBegriff,   txtErklaerung, optAuswahl->button(0), lstBegriffe};
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
}

void frmTermika::connectEvents()
{
    txtBegriff->onChange([this] { txtBegriff_Change(); });
    txtErklaerung->onChange([this] { txtErklaerung_Change(); });
    lstBegriffe->onDblClick([this] { lstBegriffe_DblClick(); });
    optAuswahl->onClick([this](int index) { optAuswahl_Click(index); });
    cmdEnde->onClick([this] { cmdEnde_Click(); });
    cmdAbbrechen->onClick([this] { cmdAbbrechen_Click(); });
}

void frmTermika::Form_Initialize()
{
    setCaption(QStringLiteral("Termika"));
    fraAuswahl->setCaption(QStringLiteral("Wählen Sie"));
    cmdAbbrechen->setCaption(IDLE_ABBRECHEN_CAPTION);
    cmdEnde->setCaption(IDLE_ENDE_CAPTION);
    optAuswahl->setCaption(0, QStringLiteral("erfassen"));
    optAuswahl->setValue(Erfassen);
    modus = Erfassen;
    optAuswahl->setCaption(1, QStringLiteral("ändern"));
    optAuswahl->setCaption(2, QStringLiteral("löschen"));
    lblBegriff->setCaption(QStringLiteral("Begriff"));
    lblBegriffe->setCaption(QStringLiteral("Begriffe"));
    lblErklaerung->setCaption(QStringLiteral("Erklärung"));
    vorgang_offen = rt::False;
    tabelle.anzahl = 0;
    lstBegriffe->setEnabled(false);
    geaendert = rt::False;
}

void frmTermika::Form_Activate()
{
    txtBegriff->setFocus();
    daten_laden();
    if (isUnloaded())
        return;
    liste_fuellen();
}

void frmTermika::daten_laden()
{
    try {
        // The file as it is before any question: what another program does
        // to it while a box is open is asked about at the save.
        rememberDataFileState();
        // Old contents that a cut save left and that the start did not put
        // back, as the start found them.
        const QString cutSave = cutRewriteMessage(takeCutRewriteFound());
        if (!cutSave.isEmpty())
            rt::showMessage(cutSave, rt::OkButton);
        // Changes that a run killed before its end left unsaved: one ended
        // run's copy, the newest; a later start offers the next.
        if (offerRecoveryCopy()) {
            antwort = std::int16_t(rt::showMessage(restoreQuestionText(), rt::YesNoButtons));
            if (antwort == rt::AnswerYes) {
                if (restoreRecoveryCopy() == rt::True)
                    return;
            } else {
                removeOfferedRecoveryCopy();
            }
        }
        rememberDataFileState();
        readDataFile(tabelle);
    } catch (const rt::RuntimeError &error) {
        if (error.number() == rt::err::FileNotFound) {
            rt::beep();
            rt::showMessage(QStringLiteral("Es ist noch keine Datei angelegt worden"), rt::OkButton);
            return;
        }
        QString message = QStringLiteral("sonstiger Fehler, Nr. ") + QString::number(error.number());
        if (dataFileIsForeignLink())
            message += QStringLiteral("\r\nDie Datei begriffe.txt ist ein Verweis, den ein anderer Benutzer in diesem "
                                      "Ordner angelegt hat, in den auch andere schreiben dürfen; Termika folgt ihm "
                                      "nicht. Entfernen Sie ihn, oder starten Sie Termika in einem anderen Ordner.");
        rt::showMessage(message, rt::OkButton);
        removeRecoveryCopy();
        rt::setExitCode(error.number());
        unload();
    }
}

QString frmTermika::restoreQuestionText() const
{
    const QDateTime written = recoveryCopyTime();
    QString question = QStringLiteral("Es gibt ungespeicherte Änderungen aus einer früheren Sitzung.\r\n")
                       + QStringLiteral("Sie stammen vom %1 Uhr.\r\n")
                             .arg(QLocale(QLocale::German).toString(written, QStringLiteral("dd.MM.yyyy, HH:mm")));
    if (QFileInfo(dataFilePath()).lastModified() > written)
        question += QStringLiteral("Die Datei begriffe.txt wurde danach noch geändert; wer die Änderungen "
                                   "wiederherstellt und speichert, ersetzt diesen neueren Inhalt.\r\n");
    return question + QStringLiteral("Sollen sie wiederhergestellt werden?");
}

// A copy that cannot be read is put aside, not lost, and the file loads as
// usual.
rt::Boolean frmTermika::restoreRecoveryCopy()
{
    try {
        readRecoveryCopy(tabelle);
    } catch (const rt::RuntimeError &) {
        tabelle.anzahl = 0;
        const QString aside = putRecoveryCopyAside();
        rt::showMessage(QStringLiteral("Die ungespeicherten Änderungen aus der früheren Sitzung sind beschädigt und "
                                       "können nicht wiederhergestellt werden.\r\n")
                            + (aside.isEmpty()
                                   ? QStringLiteral("Termika lädt begriffe.txt wie gewohnt.")
                                   : QStringLiteral("Sie bleiben in ") + aside
                                         + QStringLiteral(" erhalten; Termika lädt begriffe.txt wie gewohnt.")),
                        rt::OkButton);
        return rt::False;
    }
    geaendert = rt::True;
    return rt::True;
}

rt::Boolean frmTermika::daten_speichern()
{
    if (geaendert != rt::True)
        return rt::True;
    antwort = std::int16_t(rt::showMessage(QStringLiteral("Sollen die Datensätze gespeichert werden"),
                                           rt::OkCancelButtons, QStringLiteral("Sätze speichern")));
    if (antwort != rt::AnswerOk)
        return rt::True;
    // The name may lead elsewhere than when the file was loaded: a link
    // planted or changed since. The box says where it leads; through a link
    // that the save does not follow nothing is written, and the window
    // keeps its changes.
    QString target;
    const DataFileLink link = dataFileLinkNow(&target);
    if (link == DataFileLink::Foreign || link == DataFileLink::Dangling) {
        rt::showMessage(refusedLinkText(link == DataFileLink::Foreign, target), rt::OkButton,
                        QStringLiteral("Sätze speichern"));
        return rt::False;
    }
    if (link == DataFileLink::Elsewhere) {
        antwort =
            std::int16_t(rt::showMessage(QStringLiteral("Die Datei begriffe.txt führt seit dem Laden zu einer "
                                                        "anderen Datei: Sie ist jetzt ein Verweis auf %1.\r\nSollen "
                                                        "die Datensätze trotzdem dort gespeichert werden?")
                                             .arg(target),
                                         rt::YesNoButtons, QStringLiteral("Sätze speichern")));
        if (antwort != rt::AnswerYes)
            return rt::False;
    } else if (dataFileChangedElsewhere()) {
        // Another program's changes are not overwritten without a question;
        // a No keeps the window with its changes.
        antwort = std::int16_t(rt::showMessage(QStringLiteral("Die Datei begriffe.txt wurde seit dem Laden von einem "
                                                              "anderen Programm geändert.\r\nSoll sie trotzdem "
                                                              "überschrieben werden?"),
                                               rt::YesNoButtons, QStringLiteral("Sätze speichern")));
        if (antwort != rt::AnswerYes)
            return rt::False;
    }
    // A save without a backup of the old contents is told, as a commit
    // without its copy is.
    if (!writeDataFile(tabelle))
        rt::showMessage(
            QStringLiteral("Der alte Inhalt von begriffe.txt konnte beim Speichern nicht zusätzlich gesichert "
                           "werden.\r\nDie Datei ist gespeichert; ein Stromausfall während des Speicherns "
                           "hätte sie beschädigen können."),
            rt::OkButton);
    return rt::True;
}

// The quit sequence. A failed save does not end the run: the user is told,
// and the window stays with its table so that the changes can be saved once
// the cause is mended.
void frmTermika::runQuitSequence()
{
    try {
        if (daten_speichern() != rt::True)
            return;
    } catch (const rt::RuntimeError &error) {
        rt::showMessage(QStringLiteral("Die Datensätze konnten nicht gespeichert werden, Fehler Nr. ")
                            + QString::number(error.number()) + QStringLiteral("\r\n")
                            + saveFailureHint(error.number()),
                        rt::OkButton);
        return;
    }
    removeRecoveryCopy();
    unload();
}

// Closing through the frame ends the run as the quit sequence does, so that
// changes are not lost without a question.
void frmTermika::Form_QueryUnload()
{
    runQuitSequence();
}

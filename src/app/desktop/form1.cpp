#include "app/desktop/form1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>

#include "app/card_order.h"
#include "app/desktop/card_print.h"
#include "app/desktop/command_button.h"
#include "app/desktop/layout.h"
#include "app/desktop/output_folder.h"
#include "app/desktop/picture_box.h"
#include "app/desktop/program_icon.h"
#include "app/desktop/qt_image.h"
#include "app/version.h"
#include "output/card_notes.h"
#include "output/greeting.h"
#include "output/image_file.h"

namespace gc::desktop {

namespace {

// The part of the window the controls take up: the least the drawing layer
// covers, whatever the window's size.
QSize controlsExtent() {
    QRect all;
    for (const ControlPlace& c : form1Controls) all |= c.rect;
    return {all.right() + 1, all.bottom() + 1};
}

QString keyText(const char* keys) { return QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText); }

// What a button does, then every key of the window, so the keys are found
// wherever the pointer rests.
QString buttonTip(const QString& does) {
    QString tip = does + QStringLiteral("\n");
    for (const Form1::KeyCommand& k : Form1::keyCommands)
        tip += QStringLiteral("\n%1: %2").arg(keyText(k.keys), QCoreApplication::translate("Form1", k.what));
    return tip;
}

// "PNG image (*.png)" for each format the picture can be saved in.
QString nameFilter(const ImageFormatInfo& f) {
    const QString comment = QMimeDatabase().mimeTypeForName(QString::fromLatin1(f.mimeType)).comment();
    return QStringLiteral("%1 (*.%2)").arg(comment.isEmpty() ? QString::fromLatin1(f.extension).toUpper() : comment,
                                            QString::fromLatin1(f.extension));
}

// The formats of one picture as it stands: an animated format is the whole
// picture pass, which the window does not keep.
std::vector<const ImageFormatInfo*> stillFormats() {
    std::vector<const ImageFormatInfo*> out;
    for (const ImageFormatInfo& f : imageFormats())
        if (!f.animated) out.push_back(&f);
    return out;
}

}  // namespace

const std::array<Form1::KeyCommand, 4> Form1::keyCommands{{
    {QT_TRANSLATE_NOOP("Form1", "show the painting finished at once (or click the picture)"), "Esc",
     &Form1::finishPainting},
    {QT_TRANSLATE_NOOP("Form1", "print"), "Ctrl+P", &Form1::print},
    {QT_TRANSLATE_NOOP("Form1", "copy the picture"), "Ctrl+C", &Form1::copyPicture},
    {QT_TRANSLATE_NOOP("Form1", "save as..."), "Ctrl+Shift+S", &Form1::saveAs},
}};

Form1::Form1(Form1Wiring wiring)
    : outputFolder_(wiring.outputFolder.isEmpty() ? defaultOutputFolder() : wiring.outputFolder),
      clock_(wiring.clock ? std::move(wiring.clock) : std::make_unique<SystemClock>()),
      endProgram_(wiring.endProgram ? std::move(wiring.endProgram) : [] { QCoreApplication::exit(0); }),
      // The window's own text is white, so the caption's "*" shows on black.
      layer_(
          controlsExtent(), font(), Qt::white, [this](const QRegion& r) { update(r); },
          [this](const QRegion& r) { repaint(r); }),
      Picture1(new PictureBox(picture1_, this, [this] { finishPainting(); })),
      host_(Picture1, wiring.pacedPainting),
      dialog_(this, [this] { endProgram(); }),
      card_(Platform{picture1_, picture2_, layer_, host_, dialog_, *clock_}) {
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(programIcon());
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    QFont buttonFont = font();
    buttonFont.setPixelSize(11);
    QWidget* previous = nullptr;
    for (const ControlPlace& c : form1Controls) {
        QWidget* w = Picture1;
        if (*c.caption) {
            auto* b = new CommandButton(QString::fromUtf8(c.caption), this);
            b->setFont(buttonFont);
            w = b;
        }
        w->setObjectName(QString::fromUtf8(c.name));
        w->setGeometry(c.rect);
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    const auto button = [this](const char* name) { return findChild<QPushButton*>(QString::fromUtf8(name)); };
    connect(button("Command2"), &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(button("Command3"), &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(button("Command5"), &QPushButton::clicked, this, &Form1::Command5_Click);
    button("Command2")->setToolTip(buttonTip(tr("End the program")));
    button("Command3")->setToolTip(buttonTip(QDir::toNativeSeparators(outputFolder_)));
    button("Command5")->setToolTip(buttonTip(tr("Another name, another card")));
    for (const KeyCommand& k : keyCommands) {
        auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(k.keys)), this);
        connect(shortcut, &QShortcut::activated, this, k.run);
    }
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    connect(quit, &QShortcut::activated, this, &Form1::endProgram);

    // The picture is a tab stop of its own: a screen reader reads its
    // caption, and Enter or Space finish its painting.
    Picture1->setToolTip(tr("Click the picture, or press Esc, to see the painting finished at once"));
    Picture1->setAccessibleDescription(Picture1->toolTip());

    resize(restoredClientSize);
}

void Form1::Form_Load() {
    showMaximized();
    // A folder that exists already or cannot be made is not reported: the
    // save says so when it cannot write.
    createOutputFolder(outputFolder_);
    layer_.clear();
    card_.setup();
    card_.askname();
    if (ending_) return;
    card_.makepalette();
    newpicture();
}

void Form1::fitPictureToScreen() {
    // A pass started inside another's yield draws on at the scale that one
    // began with.
    if (passesRunning_ == 0) picture1_.setScale(screenScale(Picture1->devicePixelRatioF()));
    layer_.setRatio(devicePixelRatioF());
}

void Form1::newpicture() {
    // The window may have moved to another screen since the last picture.
    fitPictureToScreen();
    Picture1->setAccessibleName(QString::fromStdString(captionText(card_.state().t, card_.greeting())));
    host_.beginPass();
    ++passesRunning_;
    const bool finished = card_.newpicture();
    --passesRunning_;
    Picture1->update();
    if (finished) emit pictureFinished();
}

void Form1::Command2_Click() { endProgram(); }

void Form1::Command3_Click() { saveimage(); }

void Form1::Command5_Click() {
    if (ending_) return;
    card_.askname();
    if (ending_) return;
    card_.makepalette();
    newpicture();
}

void Form1::saveimage() {
    if (ending_) return;
    card_.copyForSave();
    const QString path = pictureFilePath(outputFolder_, card_.state().imeslike);
    const Problem problem = writeImageFile(picture2_.image(), QFile::encodeName(path).toStdString(), savedFormat);
    if (problem)
        tellFailure(tr("The picture could not be saved as\n%1").arg(QDir::toNativeSeparators(path)), *problem);
    else
        tellSaved(path);
}

void Form1::tellSaved(const QString& path) {
    // Said where the save button is and kept in its tooltip, so the window's
    // layout stays as it is.
    auto* save = findChild<QPushButton*>(QStringLiteral("Command3"));
    const QString where = QDir::toNativeSeparators(path);
    save->setToolTip(
        buttonTip(QDir::toNativeSeparators(outputFolder_) + QLatin1Char('\n') + tr("last saved: %1").arg(where)));
    QToolTip::showText(save->mapToGlobal(QPoint(0, save->height())), tr("saved: %1").arg(where), save);
}

void Form1::tellFailure(const QString& what, const std::string& why) {
    // The picture stays on screen and the program goes on; only this command
    // is lost, and no part of a file is left behind.
    QMessageBox::warning(this, windowTitle(), what + QStringLiteral("\n\n") + QString::fromStdString(why));
}

void Form1::copyPicture() {
    if (ending_) return;
    card_.bringPictureUpToDate();
    QGuiApplication::clipboard()->setImage(qtView(picture1_.image()).copy());
}

void Form1::saveAs() {
    if (ending_) return;
    QFileDialog dialog(this, tr("Save the picture as"), outputFolder_);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const ImageFormatInfo* f : stillFormats()) filters << nameFilter(*f);
    dialog.setNameFilters(filters);
    const ImageFormatInfo& png = formatInfo(ImageFormat::Png);
    dialog.selectNameFilter(nameFilter(png));
    dialog.setDefaultSuffix(QString::fromLatin1(png.extension));
    // A name typed without an ending gets the one of the chosen type.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        for (const ImageFormatInfo* f : stillFormats())
            if (filter == nameFilter(*f)) dialog.setDefaultSuffix(QString::fromLatin1(f->extension));
    });
    dialog.selectFile(QString::fromStdString(cardFileName(card_.state().t, png.extension)));
    if (dialog.exec() != QDialog::Accepted || ending_ || dialog.selectedFiles().isEmpty()) return;

    const QString path = dialog.selectedFiles().constFirst();
    const QString shownPath = QDir::toNativeSeparators(path);
    const std::string filePath = QFile::encodeName(path).toStdString();
    const auto format = formatForPath(filePath);
    if (!format || formatInfo(*format).animated) {
        tellFailure(tr("The picture could not be saved as\n%1").arg(shownPath),
                    "the file name must end in " + formatChoices(".", true));
        return;
    }
    card_.bringPictureUpToDate();
    const ImageNotes notes = formatInfo(*format).keepsNotes ? cardNotes(card_.state(), version) : ImageNotes{};
    const Problem problem = writeImageFile(picture1_.image(), filePath, *format, notes);
    if (problem)
        tellFailure(tr("The picture could not be saved as\n%1").arg(shownPath), *problem);
    else
        tellSaved(path);
}

void Form1::print() {
    if (ending_) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(card_.state().imeslike));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted || ending_) return;
    // Painting at print scale takes a few seconds and runs without yielding.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const std::string problem = printCard(printer, card_.state().t);
    QGuiApplication::restoreOverrideCursor();
    if (!problem.empty()) tellFailure(tr("The card could not be printed"), problem);
}

void Form1::endProgram() {
    if (ending_) return;
    ending_ = true;
    // Every scan on the stack stops at its next yield, so the commands they
    // are nested in unwind without drawing anything more.
    card_.abandonPasses();
    host_.finishNow();
    // A name dialog open now counts as cancelled: the command that opened it
    // sees the end and goes no further.
    dialog_.cancel();
    endProgram_();
}

void Form1::paintEvent(QPaintEvent* event) {
    // The window may have moved to a screen of another resolution.
    layer_.setRatio(devicePixelRatioF());
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), layer_.shown());
    if (Picture1->hasFocus()) {
        // On the black margin around the picture, in the window's own text
        // colour.
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(Picture1->focusRing().adjusted(0, 0, -1, -1));
    }
}

void Form1::resizeEvent(QResizeEvent* event) {
    layer_.cover(size());
    QWidget::resizeEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    endProgram();
    event->accept();
}

}  // namespace gc::desktop

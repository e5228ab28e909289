// greetcard-straightforward NAME FILE.bmp: the whole `greetcard-cli render
// NAME -o FILE.bmp` done the straightforward way (one thread, every stroke
// one toolkit line on an image, the image saved by the toolkit), so that
// bench/whole_process.sh can time both programs in the same run.
#include <QGuiApplication>
#include <QImage>
#include <iostream>

#include "app/card.h"
#include "app/headless.h"
#include "painter_surface.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: greetcard-straightforward NAME FILE.bmp\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);

    gc::bench::PainterSurface picture(gc::pictureWidth, gc::pictureHeight);
    gc::NoCopy copy;
    gc::NoWindow window;
    gc::NoYield host;
    gc::GivenName dialog(argv[1]);
    const auto clock = gc::headlessClock();
    gc::Card card(gc::Platform{picture, copy, window, host, dialog, *clock});
    card.setup();
    card.askname();
    card.makepalette();
    // Without pixel access the card takes the plain scan: position after
    // position, each stroke drawn as it is worked out.
    card.newpicture();
    if (!picture.image().save(QString::fromLocal8Bit(argv[2]), "BMP")) {
        std::cerr << "greetcard-straightforward: cannot write '" << argv[2] << "'\n";
        return 1;
    }
    return 0;
}

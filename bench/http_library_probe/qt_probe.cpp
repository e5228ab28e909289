// The Qt HTTP server (6.4) set up as greetcard-web would use it: one route
// that paints a card on a thread pool and answers with a future, so that the
// event loop stays free. Used once to choose the HTTP library; see
// probe.py. Usage: qt_probe PORT
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QThreadPool>
#include <QtConcurrent>

#include "app/headless.h"
#include "output/image_file.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    QHttpServer server;
    server.route("/card.png", [&pool](const QHttpServerRequest& request) {
        const std::string name = request.query().queryItemValue("name", QUrl::FullyDecoded).toStdString();
        return QtConcurrent::run(&pool, [name] {
            gc::HeadlessCard card(name);
            card.card().setThreads(1);
            card.card().newpicture();
            return QHttpServerResponse("image/png", gc::encodeImage(card.image(), gc::ImageFormat::Png));
        });
    });
    server.route("/healthz", [] { return QHttpServerResponse("text/plain", "ok"); });
    if (server.listen(QHostAddress::LocalHost, static_cast<quint16>(std::atoi(argv[1]))) == 0) return 1;
    return app.exec();
}

// greetcard-page-files: writes the page and everything it loads into a
// folder, as the service serves them, for a web server to serve as files
// (deploy/nginx-site.conf): index.html (the page without a name: the
// script paints the name in the address), every asset under the address
// that names its content (and compressed, as FILE.gz), and the service
// worker as sw.js. The build runs
// it; `cmake --install` puts the folder in share/greetcard/www.
//   greetcard-page-files FOLDER
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/web/page.h"

namespace {

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: greetcard-page-files FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool written = !error && writeFile(folder / "index.html", gc::web::pageHtml({}));
    // Each compressible file also compressed beside it (FILE.gz), which nginx
    // sends as it is (gzip_static) to whoever takes gzip.
    for (const auto& [plain, asset] : gc::web::allAssets()) {
        const std::filesystem::path path = folder / asset.address.substr(1);
        written = written && writeFile(path, asset.bytes);
        if (!asset.gzip.empty()) written = written && writeFile(path.string() + ".gz", asset.gzip);
    }
    if (!written) {
        std::fprintf(stderr, "greetcard-page-files: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}

// Writes the four standard benchmark views as one-picture documents into the folder named on
// the command line, for whole-process exports (zel --export OUT --document VIEW.zel):
//   whole128.zel   x -2.2..1.1, y -1.2..1.2, limit 128
//   whole1000.zel  the same at limit 1000
//   needle.zel     centre -1.76+0i, half-range 0.08, limit 1000
//   seahorse.zel   centre -0.745+0.113i, half-range 0.01, limit 2000
// Each keeps the Default template's colours and filters, with the limit's top palette span.

#include <atomic>
#include <cstdio>
#include <string>

#include "model/app_pictures.h"
#include "model/picture.h"
#include "document/zel_doc.h"
#include "engine/fractal_method.h"

namespace {

struct View {
    const char* file;
    double xmin, xmax, ymax, ymin;
    int32_t limit;
};

constexpr View kViews[] = {
    {"whole128.zel", -2.2, 1.1, 1.2, -1.2, 128},
    {"whole1000.zel", -2.2, 1.1, 1.2, -1.2, 1000},
    {"needle.zel", -1.84, -1.68, 0.08, -0.08, 1000},
    {"seahorse.zel", -0.755, -0.735, 0.123, 0.103, 2000},
};

}  // namespace

int main(int argc, char** argv)
{
    using namespace zel;
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_views FOLDER\n");
        return 2;
    }
    MethodTable methods;
    RegisterMethods(methods);
    AppPictureTable app;
    FillAppPictures(app);
    for (const View& v : kViews) {
        std::atomic<uint32_t> flags{0};
        CZelDoc doc(flags, app, methods);
        doc.AddPicture();
        Picture& p = *doc.CurrentPicture();
        p.Reset(&BuiltInTemplate(TemplateId::Default));
        const int32_t topSpan = int32_t(TopSpan(p));
        p.xmin = v.xmin;
        p.xmax = v.xmax;
        p.ymax = v.ymax;
        p.ymin = v.ymin;
        p.options[OO_ITERAT] = v.limit;
        p.options[OO_UPPER] = LimitValue(p) - topSpan;
        const std::string path = std::string(argv[1]) + "/" + v.file;
        if (doc.Save(path) != 0) {
            std::fprintf(stderr, "write_views: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

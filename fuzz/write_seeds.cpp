// Writes the seed documents of the fuzz corpus into the folder named on the command
// line: documents of several sizes, a settings file, files with a bad record version or
// an unknown method, and documents and a settings file with deep windows, all written by the
// document itself.

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "export/export_options.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "model/picture.h"

namespace {

using namespace zel;

// A picture of the template on the window given, as the command line's --centre and --width
// set it for a 4:3 size, at a limit of 2000.
Picture DeepPicture(TemplateId id, const char* re, const char* im, const char* width)
{
    MethodTable methods;
    RegisterMethods(methods);
    ExportRequest request;
    ParseExportArguments({"--export", "x.bmp", "--size", "40x30", "--centre",
                          std::string(re) + "," + im, "--width", width, "--limit", "2000"},
                         request);
    Picture p;
    p.Reset(&BuiltInTemplate(id));
    ApplyExportWindow(request, p, methods);
    return p;
}

std::string Image(CZelDoc& doc)
{
    std::ostringstream out(std::ios::binary);
    doc.Write(out);
    return out.str();
}

bool Put(const std::string& folder, const char* name, const std::string& bytes)
{
    std::ofstream file(folder + "/" + name, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(file);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zel_fuzz_seeds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    MethodTable methods;
    RegisterMethods(methods);
    AppPictureTable app;
    FillAppPictures(app);
    Picture active;
    active.Reset(&BuiltInTemplate(TemplateId::Design));
    std::atomic<uint32_t> flags{0};
    CZelDoc doc(flags, app, methods);
    doc.SetActivePalette(&active);

    bool ok = Put(folder, "empty.zel", Image(doc));
    const TemplateId ids[] = {TemplateId::Default, TemplateId::Raised, TemplateId::Sunken,
                              TemplateId::Dark, TemplateId::Set3};
    for (int i = 0; i < 5; ++i) {
        doc.AddPicture();
        doc.CurrentPicture()->Reset(&BuiltInTemplate(ids[i]));
        doc.CurrentPicture()->xmax = 0.5 - 0.1 * i;
    }
    std::string five = Image(doc);
    ok = ok && Put(folder, "five.zel", five);

    std::string version3 = five;
    version3[36] = 3;
    ok = ok && Put(folder, "version3.zel", version3);

    std::string unknown = five;
    unknown.replace(48 + 6 * 624 + 4, 4, "Jul!");
    ok = ok && Put(folder, "unknown_method.zel", unknown);

    ok = ok && Put(folder, "truncated.zel", five.substr(0, five.size() - 300));

    // More than ten pictures, among them windows far out on the plane where squares overflow,
    // every filter, the Base surface and the largest expansion.
    const TemplateId more[] = {TemplateId::Design, TemplateId::Set1, TemplateId::Set2,
                               TemplateId::Set4, TemplateId::Raised, TemplateId::Dark,
                               TemplateId::Default};
    for (int i = 0; i < 7; ++i) {
        doc.AddPicture();
        Picture& p = *doc.CurrentPicture();
        p.Reset(&BuiltInTemplate(more[i]));
        if (i < 3) {
            p.xmin = 1e150 * (i + 1);
            p.xmax = 1e154 * (i + 1);
            p.ymax = i == 2 ? 1e308 : 1e154;
            p.ymin = -p.ymax;
            p.options[OO_EXPAND] = i == 0 ? 2 : kMaxExpand;
        }
        p.flags |= (i & 1) ? (FL_FILTAA | FL_FILT5X5 | FL_FILT3X3 | FL_DO_BORD) : FL_FILTBS;
    }
    ok = ok && Put(folder, "twelve.zel", Image(doc));

    flags = GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    ok = ok && Put(folder, "settings.zel", Image(doc));

    // Deep pictures beside shallow ones: a spiral at 1e-30, a point of a long centre at 1e-320
    // (past the double exponent), and the stored announce picture of a settings file.
    flags = 0;
    CZelDoc deep(flags, app, methods);
    deep.SetActivePalette(&active);
    const Picture deepPictures[] = {
        DeepPicture(TemplateId::Set2, "-0.743643887037158704752191506114774",
                    "0.131825904205311970493132056385139", "3.25e-30"),
        [] {
            Picture p;
            p.Reset(&BuiltInTemplate(TemplateId::Raised));
            return p;
        }(),
        DeepPicture(TemplateId::Dark,
                    "-1.9999991175876616554376464931153715466312323213121212121333333333333333333"
                    "333333333333333333333333333333333333333333333333333333333333333333333333333"
                    "333333333333333333333333333333333333333333333333333333333333333333333333333"
                    "333333333333333333333333333333333333333333333333333333333333333333333333333"
                    "33333333333333333333333333333333333333333333333333333333333333333333333333",
                    "-4.2364792166651105996198361e-9", "1e-320"),
    };
    for (const Picture& p : deepPictures) {
        deep.AddPicture();
        deep.CurrentPicture()->CopyFrom(p);
    }
    ok = ok && Put(folder, "deep.zel", Image(deep));
    app[AP_STORED_ANNOUNCE] = deepPictures[0];
    flags = GF_SAVE_SETTINGS | GF_SETTINGS_OK;
    ok = ok && Put(folder, "deep_settings.zel", Image(deep));

    if (!ok) {
        std::fprintf(stderr, "zel_fuzz_seeds: can't write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

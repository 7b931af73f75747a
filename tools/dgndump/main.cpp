// dgndump [--counts] FILE: the element dump of a design file, or its element counts by type.
#include "dgn/dgn.h"

#include <QtCore/QString>

#include <cstdio>
#include <cstring>
#include <map>

int main(int argc, char **argv) {
    bool counts = false;
    const char *path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--counts") == 0)
            counts = true;
        else if (!path)
            path = argv[i];
        else
            path = nullptr, i = argc;
    }
    if (!path) {
        std::fprintf(stderr, "usage: dgndump [--counts] FILE\n");
        return 2;
    }

    dgn::DgnTkInit(97, false);
    dgn::IDgnFile *file = dgn::IDgnFile::Make();
    int rc = 0;
    if (!file->Open(QString::fromLocal8Bit(path))) {
        std::fprintf(stderr, "dgndump: cannot read %s as a design file\n", path);
        rc = 1;
    } else if (dgn::IEnumRecords *walk = file->MakeEnum(nullptr)) {
        walk->IncludeComponents();
        std::map<unsigned, long> byType;
        while (dgn::IRecord *r = walk->Next()) {
            if (counts) {
                // Deleted records are left out: the readers keep none, and none has been deleted since.
                if (!(r->GetFlags() & dgn::ElementFlag_Deleted))
                    ++byType[r->GetType()];
                continue;
            }
            r->Dump([](const char *line) {
                if (line)
                    std::printf("%s\n", line);
                else
                    std::printf("\n");
            });
        }
        delete walk;
        for (const auto &[type, n] : byType)
            std::printf("%u\t%ld\n", type, n);
    }
    file->Release();
    dgn::DgnTkEnd();
    return rc;
}

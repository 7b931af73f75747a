"""Lists a compound file with olefile: one line per entry, path, kind, size and SHA-1 of a stream."""
import hashlib
import sys

import olefile

ole = olefile.OleFileIO(sys.argv[1])
for entry in sorted(ole.listdir(streams=True, storages=True)):
    path = "/".join(entry)
    kind = ole.get_type(entry)
    if kind == olefile.STGTY_STREAM:
        data = ole.openstream(entry).read()
        print("%s\tstream\t%d\t%s" % (path, len(data), hashlib.sha1(data).hexdigest()))
    else:
        print("%s\tstorage" % path)

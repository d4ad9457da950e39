#!/usr/bin/python3
"""Shows a folder read-only at a mount point, every read of a file waiting DELAY seconds first:
a slow source, so that a copy from it is still running when a test closes the program.

Usage: slow_source_fs.py FOLDER MOUNTPOINT DELAY (runs in the foreground until unmounted)."""
import errno
import os
import sys
import time

from fusepy import FUSE, FuseOSError, Operations

STAT_FIELDS = ('st_mode', 'st_nlink', 'st_uid', 'st_gid', 'st_size', 'st_atime', 'st_mtime', 'st_ctime')


class SlowSource(Operations):
    def __init__(self, root, delay):
        self.root = root
        self.delay = delay

    def getattr(self, path, fh=None):
        try:
            st = os.lstat(self.root + path)
        except OSError as error:
            raise FuseOSError(error.errno)
        return {field: getattr(st, field) for field in STAT_FIELDS}

    def readdir(self, path, fh):
        return ['.', '..'] + os.listdir(self.root + path)

    def open(self, path, flags):
        if flags & (os.O_WRONLY | os.O_RDWR):
            raise FuseOSError(errno.EROFS)
        return os.open(self.root + path, os.O_RDONLY)

    def read(self, path, size, offset, fh):
        time.sleep(self.delay)
        return os.pread(fh, size, offset)

    def release(self, path, fh):
        os.close(fh)


if __name__ == '__main__':
    folder, mountpoint, delay = sys.argv[1], sys.argv[2], float(sys.argv[3])
    FUSE(SlowSource(os.path.realpath(folder), delay), mountpoint, foreground=True, ro=True)

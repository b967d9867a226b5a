"""ctypes binding of bullet_floors.cpp: Bullet alone doing each conversion's Bullet work."""
import ctypes


class BulletError(RuntimeError):
    pass


class BulletFloors:
    def __init__(self, library_path):
        library = ctypes.CDLL(library_path)
        self._free = library.floor_free
        self._free.argtypes = [ctypes.c_void_p]
        self._free.restype = None
        out_bytes = [ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_longlong)]
        self._write_chain = library.floor_write_chain
        self._write_chain.argtypes = [ctypes.c_int] * 5 + out_bytes
        self._write_mesh = library.floor_write_mesh
        self._write_mesh.argtypes = [ctypes.c_longlong] + out_bytes
        self._parse = library.floor_parse
        self._import = library.floor_import
        for reader in (self._parse, self._import):
            reader.argtypes = [ctypes.c_char_p, ctypes.c_longlong, ctypes.POINTER(ctypes.c_longlong)]
        for function in (self._write_chain, self._write_mesh, self._parse, self._import):
            function.restype = ctypes.c_double

    def write_chain(self, count, shuffled, colocated, hub, defer_pairs):
        """(seconds, bytes) of Bullet's default setup writing the chained boxes."""
        return self._written(self._write_chain, int(count), int(shuffled), int(colocated), int(hub),
                             int(defer_pairs))

    def write_mesh(self, triangles):
        return self._written(self._write_mesh, triangles)

    def parse(self, data):
        """Seconds of Bullet's parse of `data` (without the axis trailer) and a walk of its lists."""
        return self._read(self._parse, data)

    def load(self, data):
        """Seconds of btBulletWorldImporter loading `data` into a world of Bullet's default setup.

        It leaks the world and everything loaded: call it only in a child process.
        """
        return self._read(self._import, data)

    def _written(self, function, *arguments):
        data = ctypes.c_void_p()
        size = ctypes.c_longlong()
        seconds = function(*arguments, ctypes.byref(data), ctypes.byref(size))
        if seconds < 0:
            raise BulletError("Bullet could not write the scene")
        try:
            return seconds, ctypes.string_at(data, size.value)
        finally:
            self._free(data)

    def _read(self, function, data):
        bodies = ctypes.c_longlong()
        seconds = function(data, len(data), ctypes.byref(bodies))
        if seconds < 0 or bodies.value < 0:
            raise BulletError("Bullet could not read the data")
        return seconds

"""Builds the extension with the project's own CMake build, for the Python
that runs pip, and puts it beside the package's Python files."""

import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

SOURCE = pathlib.Path(__file__).resolve().parent.parent


class CMakeBuild(build_ext):
    def build_extension(self, extension):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(
            ["cmake", "-S", str(SOURCE), "-B", str(build), "-DPHASEDIAGRAM_TESTS=OFF", "-DPHASEDIAGRAM_BENCH=OFF", f"-DPython3_EXECUTABLE={sys.executable}"],
            check=True,
        )
        jobs = str(os.cpu_count() or 1)
        subprocess.run(["cmake", "--build", str(build), "--target", "_phasediagram", "-j", jobs], check=True)
        built = next((build / "python" / "phasediagram").glob("_phasediagram*.so"))
        target = pathlib.Path(self.get_ext_fullpath(extension.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        self.copy_file(str(built), str(target))


setup(ext_modules=[Extension("phasediagram._phasediagram", sources=[])], cmdclass={"build_ext": CMakeBuild})

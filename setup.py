"""Builds the extension mphi._mphi with the project's CMake, so that the module is compiled
from the same sources with the same flags as the program (no second list of sources)."""

import os
import pathlib
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class cmake_build(build_ext):
    def build_extension(self, ext):
        output = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve().parent
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build),
                        "-DCMAKE_BUILD_TYPE=Release", "-DMPHI_BUILD_TESTS=OFF",
                        "-DMPHI_PYTHON_REQUIRED=ON",
                        f"-DPython3_EXECUTABLE={sys.executable}",
                        f"-DMPHI_PYTHON_OUTPUT_DIR={output}"], check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "4")
        subprocess.run(["cmake", "--build", str(build), "--target", "_mphi", "-j", jobs],
                       check=True)


setup(ext_modules=[Extension("mphi._mphi", sources=[])],
      cmdclass={"build_ext": cmake_build},
      # Beside the project's CMake build folders, not in build/.
      options={"build": {"build_base": "build-python"}})

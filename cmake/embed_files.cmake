# Writes a C++ source that holds files' bytes, so the binary carries them
# wherever it is installed. MANIFEST lists one "name=path" a line; the
# function FUNCTION in namespace NAMESPACE returns the files by name.
#   cmake -DMANIFEST=<file> -DOUTPUT=<file.cpp> -DNAMESPACE=<ns> -DFUNCTION=<name> -P embed_files.cmake
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${MANIFEST} entries)
set(arrays "")
set(table "")
set(index 0)
foreach(entry ${entries})
  string(FIND "${entry}" "=" at)
  string(SUBSTRING "${entry}" 0 ${at} name)
  math(EXPR from "${at} + 1")
  string(SUBSTRING "${entry}" ${from} -1 path)
  file(READ ${path} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "    static const unsigned char f${index}[] = {${bytes}0};\n")
  string(APPEND table "        {\"${name}\", {reinterpret_cast<const char*>(f${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new "// Written by cmake/embed_files.cmake from ${MANIFEST}.
#include <map>
#include <string_view>

namespace ${NAMESPACE} {

const std::map<std::string_view, std::string_view>& ${FUNCTION}() {
${arrays}    static const std::map<std::string_view, std::string_view> files = {
${table}    };
    return files;
}

}  // namespace ${NAMESPACE}
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)

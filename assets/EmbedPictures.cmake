# Writes OUTPUT, a C++ file holding the BMP files PICTURES (names in PICTURE_DIR, joined by
# commas) as byte arrays in assets::pictureTable, sorted by name.
# Run as: cmake -DPICTURE_DIR=<folder> -DPICTURES=<a.bmp,b.bmp> -DOUTPUT=<file.cpp> -P EmbedPictures.cmake
string(REPLACE "," ";" pictures "${PICTURES}")
list(SORT pictures)
list(TRANSFORM pictures PREPEND ${PICTURE_DIR}/)

# Sixteen bytes to a line keeps the generated file readable for the compiler and for a person.
string(REPEAT "0x[0-9a-f][0-9a-f], " 16 sixteen)

set(arrays "")
set(entries "")
foreach(path ${pictures})
  get_filename_component(name ${path} NAME_WE)
  string(MAKE_C_IDENTIFIER "picture_${name}" symbol)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${hex}")
  string(REGEX REPLACE "${sixteen}" "\\0\n    " bytes "${bytes}")
  string(APPEND arrays "const unsigned char ${symbol}[] = {\n    ${bytes}\n};\n\n")
  string(APPEND entries "    {\"${name}\", ${symbol}, sizeof ${symbol}},\n")
endforeach()
list(LENGTH pictures count)
if(count EQUAL 0)
  message(FATAL_ERROR "no pictures in ${PICTURE_DIR}")
endif()

file(WRITE ${OUTPUT}.tmp "// Generated from the BMP files of assets/ at build time; edit the pictures, not this file.
#include \"assets/PictureTable.h\"

namespace assets {
namespace {

${arrays}} // namespace

const PictureEntry pictureTable[] = {
${entries}};
const std::size_t pictureCount = ${count};

} // namespace assets
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})

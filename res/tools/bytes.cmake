# Writes the bytes of the file IN to OUT as the items of a C++ array
# initializer, "0x89,0x50,...", sixteen to a line.
#   cmake -DIN=<file> -DOUT=<file> -P bytes.cmake
file(READ ${IN} hex HEX)
string(REGEX REPLACE "(................................)" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "${bytes}\n")

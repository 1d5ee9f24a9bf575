# Copies the folders that ship beside the program into the program folder.
# Run as: cmake -DSRC=<source dir> -DDST=<program folder> -P shipfiles.cmake
foreach(folder report skinfiles 模板文件 docs/help)
  if(EXISTS "${SRC}/${folder}")
    get_filename_component(name "${folder}" NAME)
    file(COPY "${SRC}/${folder}/" DESTINATION "${DST}/${name}")
  endif()
endforeach()
foreach(file readme.htm)
  if(EXISTS "${SRC}/${file}")
    file(COPY "${SRC}/${file}" DESTINATION "${DST}")
  endif()
endforeach()

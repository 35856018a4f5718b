# Installing the suite the freedesktop way (cmake --install, ./orvane install):
#   <prefix>/lib/orvane-pro3/            every program, in one program folder
#   <prefix>/share/applications/         a desktop entry per windowed program
#   <prefix>/share/icons/hicolor/scalable/apps/   their pictures
#   <prefix>/share/mime/packages/        the suite's own MIME types (*.O3A)
#   <prefix>/share/orvane-pro3/install-manifest.txt   every file installed
# The programs find each other in their program folder, so they stay
# together; the desktop entries name them by full path.
set(VELMORA_PROGRAM_FOLDER "lib/orvane-pro3" CACHE STRING
  "Folder below the installation prefix that holds the suite's programs")

# Every deliverable and the tools for people; what is not built is left out.
set(_velmora_programs
  OrvanePro3 Stobbel Harnel HarnelWindow Kelmset Kestrin
  Pellara Sorvik Tandrel Fennic Raskel Morvet Halvek Brenlo Wendra Nollis Galdra
  Trimbel Testrel Corvath Eraser Lumerra Sundral Grevik Ulvic Dravin
  velmora-sim velmora-reg velmora-mbox)
set(_velmora_built)
foreach(program IN LISTS _velmora_programs)
  if(TARGET ${program})
    list(APPEND _velmora_built ${program})
  endif()
endforeach()
install(TARGETS ${_velmora_built} RUNTIME DESTINATION ${VELMORA_PROGRAM_FOLDER})
install(FILES ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/Ulvic.fonts.conf
  DESTINATION ${VELMORA_PROGRAM_FOLDER})
# The language file of each program installed (the launcher's lists the
# languages), beside it.
foreach(file IN LISTS VELMORA_LANGUAGE_FILES)
  get_filename_component(program "${file}" NAME_WE)
  if(TARGET ${program})
    install(FILES "${file}" DESTINATION ${VELMORA_PROGRAM_FOLDER})
  endif()
endforeach()

# The desktop entries and pictures of the installed windowed programs, made
# for the prefix of this installation (known only now) in a temporary folder
# of their own: the build tree may be read-only, and two installations from
# it at once must not meet.
install(CODE "
  set(_folder \"\${CMAKE_INSTALL_PREFIX}/${VELMORA_PROGRAM_FOLDER}\")
  execute_process(COMMAND mktemp -d -t orvane-desktop.XXXXXXXX
    OUTPUT_VARIABLE _stage OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _made)
  if(NOT _made EQUAL 0 OR NOT IS_DIRECTORY \"\${_stage}\")
    message(FATAL_ERROR \"No temporary folder for the desktop entries\")
  endif()
  execute_process(COMMAND \"$<TARGET_FILE:velmora-desktop>\" \"\${_folder}\"
    \"\$ENV{DESTDIR}\${_folder}\" \"\${_stage}\" RESULT_VARIABLE _written)
  if(NOT _written EQUAL 0)
    file(REMOVE_RECURSE \"\${_stage}\")
    message(FATAL_ERROR \"The desktop entries could not be written\")
  endif()
  file(GLOB _entries \"\${_stage}/applications/*.desktop\")
  file(INSTALL \${_entries} DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications\")
  file(GLOB _pictures \"\${_stage}/icons/*.svg\")
  file(INSTALL \${_pictures}
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/icons/hicolor/scalable/apps\")
  file(INSTALL \"\${_stage}/mime/packages/velmora-orvane.xml\"
    DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/mime/packages\")
  file(REMOVE_RECURSE \"\${_stage}\")
")

# Last: the list of every file installed, kept in the prefix, so that
# ./orvane uninstall removes exactly these (and the list itself). It is the
# only list: the script ends here, before CMake's own install_manifest.txt
# would be written into the build tree (which may be read-only, and which
# two installations at once would share).
install(CODE "
  set(_manifest \"\${CMAKE_INSTALL_PREFIX}/share/orvane-pro3/install-manifest.txt\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\$ENV{DESTDIR}\${_manifest}\")
  string(REPLACE \";\" \"\\n\" _files \"\${CMAKE_INSTALL_MANIFEST_FILES}\")
  file(WRITE \"\$ENV{DESTDIR}\${_manifest}\" \"\${_files}\\n\")
  return()
")

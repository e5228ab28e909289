# The cards of the Windows and WebAssembly builds against the Linux ones
# (scripts/cross_check.sh), for each of those builds that exists: scripts/dev.sh
# windows and scripts/dev.sh browser make them, and the Linux build, which
# configures again on every scripts/dev.sh run, then finds them.
foreach(target windows browser)
  if(EXISTS ${PROJECT_SOURCE_DIR}/build-${target}/CMakeCache.txt)
    add_test(NAME cross.${target}_cards
      COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/cross_check.sh ${target} $<TARGET_FILE:greetcard-digest>)
    # About two hundred cards each natively and under Wine or Node.js: a few
    # minutes on a busy machine.
    set_tests_properties(cross.${target}_cards PROPERTIES TIMEOUT 1200)
  endif()
endforeach()

# The Windows programs themselves under Wine: greetcard-cli.exe's card files
# against the Linux tool's, greetcard.exe's window, dialog, pictures and saves
# (on a virtual X screen, at 96 and 192 dpi), and the installer. The last two
# change the build's Wine prefix (its resolution, Program Files), so they do
# not run at once.
if(EXISTS ${PROJECT_SOURCE_DIR}/build-windows/CMakeCache.txt)
  add_test(NAME cross.windows_cli
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows_cli_check.sh $<TARGET_FILE:greetcard-cli>)
  add_test(NAME cross.windows_desktop
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows_desktop_check.sh $<TARGET_FILE:greetcard-cli>)
  add_test(NAME cross.windows_installer
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows_install_check.sh $<TARGET_FILE:greetcard-cli>)
  set_tests_properties(cross.windows_cli cross.windows_desktop cross.windows_installer PROPERTIES TIMEOUT 600)
  set_tests_properties(cross.windows_desktop cross.windows_installer PROPERTIES RESOURCE_LOCK wine_prefix)
endif()

# Whole card files (caption, encoders, notes) of the WebAssembly core against
# the Linux command-line tool's, for a table of names, greetings and settings.
if(EXISTS ${PROJECT_SOURCE_DIR}/build-browser/CMakeCache.txt)
  add_test(NAME cross.browser_card_files
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/cross_cards.sh $<TARGET_FILE:greetcard-cli>)
  set_tests_properties(cross.browser_card_files PROPERTIES TIMEOUT 900)
endif()

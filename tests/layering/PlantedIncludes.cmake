# SPDX-License-Identifier: GPL-2.0-or-later
# The include check against planted faults: a small tree of three libraries (low < high, and top, which high
# does not link) whose header includes top's, and a source with the real engine's include folders that
# includes the content library's header. Each must fail, naming the file and the include; the same trees
# without the plant must pass.
#   cmake -DCHECK=check-includes.cmake -DCOMPILE_COMMANDS=... -DSOURCE_ROOT=... -DWORK=folder -P PlantedIncludes.cmake
file(REMOVE_RECURSE ${WORK})

# Runs the check on a compile database of one source; `expected` is the text a failure must show, or empty
# for a check that must pass.
function(expect name database root expected)
    file(WRITE ${WORK}/${name}.json "${database}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DCOMPILE_COMMANDS=${WORK}/${name}.json -DSOURCE_ROOT=${root}
                            -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(expected STREQUAL "")
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${name}: the check failed on a tree without a fault:\n${output}")
        endif()
    elseif(result EQUAL 0)
        message(FATAL_ERROR "${name}: the check passed a planted include:\n${output}")
    elseif(NOT output MATCHES "${expected}")
        message(FATAL_ERROR "${name}: the check failed without naming the planted include:\n${output}")
    endif()
endfunction()

# Each library's include folder holds a link named after its source folder, as kuvaro_expose makes them.
set(tree ${WORK}/tree)
file(WRITE ${tree}/src/low/Low.h "#pragma once\n")
file(WRITE ${tree}/src/top/Top.h "#pragma once\n")
file(WRITE ${tree}/src/high/High.h "#pragma once\n#include \"low/Low.h\"\n")
file(WRITE ${tree}/src/high/High.cpp "#include \"high/High.h\"\n")
foreach(library low high top)
    file(MAKE_DIRECTORY ${tree}/include/${library})
    file(CREATE_LINK ${tree}/src/${library} ${tree}/include/${library}/${library} SYMBOLIC)
endforeach()
set(high "[{\"directory\": \"${tree}\", \"file\": \"${tree}/src/high/High.cpp\",
  \"command\": \"c++ -I${tree}/include/high -I${tree}/include/low -c ${tree}/src/high/High.cpp\"}]")
expect(layers-whole "${high}" ${tree} "")
file(WRITE ${tree}/src/high/Reach.h "#pragma once\n#include \"top/Top.h\"\n")
expect(header-reaches-unlinked "${high}" ${tree} "src/high/Reach.h: includes \"top/Top.h\"")
file(REMOVE ${tree}/src/high/Reach.h)
file(APPEND ${tree}/src/high/High.cpp "#include \"top/Top.h\"\n")
expect(source-reaches-unlinked "${high}" ${tree} "src/high/High.cpp: includes \"top/Top.h\"")

# The real engine's include folders: the records, not the content library above it.
file(READ ${COMPILE_COMMANDS} real)
string(JSON count LENGTH ${real})
math(EXPR last "${count} - 1")
set(command "")
foreach(i RANGE ${last})
    string(JSON file GET ${real} ${i} file)
    if(file MATCHES "/engine/BlockProcessing\\.cpp$")
        string(JSON command GET ${real} ${i} command)
        break()
    endif()
endforeach()
if(command STREQUAL "")
    message(FATAL_ERROR "no compile command of engine/BlockProcessing.cpp in ${COMPILE_COMMANDS}")
endif()
set(planted ${WORK}/engine-tree)
string(REPLACE "\"" "\\\"" command "${command}")
set(engine "[{\"directory\": \"${planted}\", \"file\": \"${planted}/engine/Planted.cpp\", \"command\": \"${command}\"}]")
file(WRITE ${planted}/engine/Planted.cpp "#include \"engine/SoundEngine.h\"\n#include \"record/Program.h\"\n")
expect(engine-whole "${engine}" ${planted} "")
file(APPEND ${planted}/engine/Planted.cpp "#include \"content/ContentLibrary.h\"\n")
expect(engine-reaches-up "${engine}" ${planted} "engine/Planted.cpp: includes \"content/ContentLibrary.h\"")

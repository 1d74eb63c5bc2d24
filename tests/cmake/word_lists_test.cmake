# The word lists' generator (cmake/word_lists.cmake) against small lists:
# what each row becomes in C++, and the rows it refuses.
#   cmake -DWORD_LISTS=<cmake/word_lists.cmake> -DWORK=<folder> -P word_lists_test.cmake
include(${WORD_LISTS})

# Run again by the cases that must fail: read one list and stop.
if(DEFINED READ_ONE)
  w5_word_list_rows(${READ_ONE} "" rows count)
  return()
endif()

set(failures 0)
file(MAKE_DIRECTORY ${WORK})

# name, prefix, the list's text, the rows expected, their count.
function(expect_rows name prefix text expected expected_count)
  file(WRITE ${WORK}/${name}.txt "${text}")
  w5_word_list_rows(${WORK}/${name}.txt "${prefix}" rows count)
  if(NOT rows STREQUAL expected OR NOT count EQUAL expected_count)
    message(SEND_ERROR "${name}: got ${count} rows\n${rows}expected ${expected_count}\n${expected}")
  endif()
endfunction()

expect_rows(comments_and_blanks "" "# a comment; with a semicolon\n\n  role\n\t# another\nuser#\n"
            "    \"role\",\n    \"user#\",\n" 2)
expect_rows(quotes_and_backslashes "" "say \"hi\"\nC:\\Users\n"
            "    \"say \\\"hi\\\"\",\n    \"C:\\\\Users\",\n" 2)
expect_rows(cells "" "  api key  |  [secret]  \nlog | in | as\n"
            "    {\"api key\", \"[secret]\"},\n    {\"log\", \"in\", \"as\"},\n" 2)
expect_rows(prefix U "ł\nzażółć\n" "    U\"ł\",\n    U\"zażółć\",\n" 2)
expect_rows(empty "" "# nothing but a comment\n\n" "" 0)

# name, the list's text, what the failure must say.
function(expect_refused name text says)
  file(WRITE ${WORK}/${name}.txt "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DWORD_LISTS=${WORD_LISTS} -DREAD_ONE=${WORK}/${name}.txt
                          -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  # CMake folds a long message's lines at blanks, where the folder's path
  # is longer: read it as one line.
  string(REGEX REPLACE "[ \t\n]+" " " error "${error}")
  if(result EQUAL 0 OR NOT error MATCHES "${name}\\.txt" OR NOT error MATCHES "${says}")
    message(SEND_ERROR "${name}: expected a refusal that says \"${says}\", got ${result}: ${error}")
  endif()
endfunction()

expect_refused(semicolon "a\nb;c\n" "semicolon")
expect_refused(empty_cell "a || b\n" "empty cell")
expect_refused(trailing_bar "a |\n" "empty cell")

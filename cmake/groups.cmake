# Compiles a target's source files in groups, each group as one generated file
# that includes its members: the headers, the inline code and the templates
# the members share (the records' readers and writers above all) are then
# compiled once per group instead of once per file.
#
# w5_group_sources(<out> <prefix> <per_group> <base> <files...>) sets <out> to
# the generated group files, written to ${CMAKE_CURRENT_BINARY_DIR}/groups/.
# <files> are relative to <base>, which must be an include folder of the
# target: the group files include them by that path, not the absolute one, so
# that ccache finds the objects again from a clone in another folder. The
# files are spread evenly, in order, over as few groups as hold at most
# <per_group> each, so that a target still compiles on a few cores at once.
function(w5_group_sources out prefix per_group base)
  set(sources ${ARGN})
  set(groups "")
  if(sources)
    list(LENGTH sources total)
    math(EXPR group_count "(${total} + ${per_group} - 1) / ${per_group}")
    set(group "")
    set(count 0)
    foreach(source ${sources})
      string(APPEND group "#include \"${source}\"\n")
      math(EXPR count "${count} + 1")
      # The group ends where its share of the files does.
      list(LENGTH groups index)
      math(EXPR group_end "(${index} + 1) * ${total} / ${group_count}")
      if(count EQUAL group_end)
        set(file ${CMAKE_CURRENT_BINARY_DIR}/groups/${prefix}_${index}.cpp)
        file(CONFIGURE OUTPUT ${file} CONTENT "${group}" @ONLY)
        list(APPEND groups ${file})
        set(group "")
      endif()
    endforeach()
  endif()
  set(${out} ${groups} PARENT_SCOPE)
endfunction()

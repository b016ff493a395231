# Replaces the one occurrence of `old` in the variable `text_var` with `new`. Stops
# the configure or build with an error when `old` is missing or occurs more than
# once in the text: an edit of a framework file must never apply to the wrong place.
function(qx230_replace_once text_var old new where)
    string(FIND "${${text_var}}" "${old}" first)
    string(FIND "${${text_var}}" "${old}" last REVERSE)
    if(first EQUAL -1)
        message(FATAL_ERROR "${where}: expected text not found: ${old}")
    endif()
    if(NOT first EQUAL last)
        message(FATAL_ERROR "${where}: expected text found more than once: ${old}")
    endif()
    string(REPLACE "${old}" "${new}" result "${${text_var}}")
    set(${text_var} "${result}" PARENT_SCOPE)
endfunction()

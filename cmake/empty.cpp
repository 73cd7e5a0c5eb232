// Lets a library exist before its folder's first source file does.

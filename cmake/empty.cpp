// Lets the SDL library exist before its first source file does.
